// SPDX-License-Identifier: GPL-3.0-or-later
// A ZIP file as the checker takes one: its central directory, the names as libzip gives them,
// and the members the checker wants, inflated by the browser's own DecompressionStream. The
// bounds are counted while inflating, whatever sizes the archive declares, and every member
// read is held against its checksum.

// Why a ZIP file, or a member of it (member: its name), cannot be taken; the checker words it.
class ZipFault extends Error {
    constructor(fault, member = null) {
        super(fault);
        this.fault = fault;
        this.member = member;
    }
}

// Code page 437 as libzip reads a name that is neither ASCII nor UTF-8: the graphic
// characters for the control codes, the house for 7F.
const kCp437Low = '\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼';
const kCp437High = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ';

// A member's name as libzip gives it: UTF-8 when the archive says so or when every byte that is
// not printable ASCII starts a UTF-8 sequence, else code page 437.
function zipName(bytes, utf8Flag) {
    const utf8 = () => new TextDecoder().decode(bytes);
    if (utf8Flag)
        return utf8();
    const cp437 = () => Array.from(bytes, (b) => (b < 32 ? kCp437Low[b] : b === 127 ? '\u2302'
        : b < 128 ? String.fromCharCode(b) : kCp437High[b - 128])).join('');
    for (let i = 0; i < bytes.length; ++i) {
        const b = bytes[i];
        if ((b > 31 && b < 128) || b === 9 || b === 10 || b === 13)
            continue;
        const following = (b & 0xe0) === 0xc0 ? 1 : (b & 0xf0) === 0xe0 ? 2 : (b & 0xf8) === 0xf0 ? 3 : 0;
        if (following === 0)
            return cp437();
        for (let k = 1; k <= following; ++k)
            if (i + k >= bytes.length || (bytes[i + k] & 0xc0) !== 0x80)
                return cp437();
        i += following;
    }
    return utf8();
}

const kCrcTable = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k)
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        table[n] = c >>> 0;
    }
    return table;
})();
function crc32(bytes, crc = 0) {
    crc = ~crc >>> 0;
    for (const b of bytes)
        crc = kCrcTable[(crc ^ b) & 0xff] ^ (crc >>> 8);
    return ~crc >>> 0;
}

// The members of the ZIP file, in the archive's order: { name, content, link }, with the bytes
// (a Uint8Array) of those that wanted(name) picks; a link's target is never read. bounds are
// { file, all } in bytes. Throws ZipFault.
async function readZip(file, wanted, bounds) {
    // The file is read in windows of some MiB, so that the members, which lie one after the
    // other, cost a read of the disk each window rather than two each member.
    const kWindow = 4 << 20;
    let window = new Uint8Array();
    let windowAt = 0;
    const read = async (at, length) => {
        if (at < windowAt || at + length > windowAt + window.length) {
            windowAt = at;
            window = new Uint8Array(await file.slice(at, at + Math.max(length, kWindow))
                .arrayBuffer());
        }
        return window.slice(at - windowAt, at - windowAt + length);
    };
    const start = await read(0, 4);
    const local = start.length === 4 && start[0] === 0x50 && start[1] === 0x4b &&
        start[2] === 3 && start[3] === 4;
    // The end of the central directory, within the last 64 KiB and its own 22 bytes.
    const tailStart = Math.max(0, file.size - 22 - 0xffff);
    const tail = await read(tailStart, file.size - tailStart);
    const view = new DataView(tail.buffer);
    let end = -1;
    for (let at = tail.length - 22; at >= 0; --at) {
        if (view.getUint32(at, true) === 0x06054b50) {
            end = at;
            break;
        }
    }
    if (end < 0)
        throw new ZipFault(local ? 'Truncated' : 'NoZip');
    if (view.getUint16(end + 4, true) !== 0 || view.getUint16(end + 6, true) !== 0)
        throw new ZipFault('MultiDisk');
    let count = view.getUint16(end + 10, true);
    let size = view.getUint32(end + 12, true);
    let offset = view.getUint32(end + 16, true);
    if (count === 0xffff || size === 0xffffffff || offset === 0xffffffff) {
        // ZIP64: the locator before the end points to the larger record.
        if (end < 20 || view.getUint32(end - 20, true) !== 0x07064b50)
            throw new ZipFault('Damaged');
        const record = await read(Number(view.getBigUint64(end - 12, true)), 56);
        const r = new DataView(record.buffer);
        if (record.length < 56 || r.getUint32(0, true) !== 0x06064b50)
            throw new ZipFault('Damaged');
        count = Number(r.getBigUint64(32, true));
        size = Number(r.getBigUint64(40, true));
        offset = Number(r.getBigUint64(48, true));
    }
    if (offset + size > file.size)
        throw new ZipFault(local ? 'Truncated' : 'Damaged');
    const directory = await read(offset, size);
    const d = new DataView(directory.buffer);
    const entries = [];
    for (let at = 0, i = 0; i < count; ++i) {
        if (at + 46 > directory.length || d.getUint32(at, true) !== 0x02014b50)
            throw new ZipFault('Damaged');
        const nameLength = d.getUint16(at + 28, true);
        const extraLength = d.getUint16(at + 30, true);
        const entry = {
            madeBy: d.getUint16(at + 4, true) >> 8,
            flags: d.getUint16(at + 8, true),
            method: d.getUint16(at + 10, true),
            crc: d.getUint32(at + 16, true),
            packed: d.getUint32(at + 20, true),
            size: d.getUint32(at + 24, true),
            attributes: d.getUint32(at + 38, true),
            local: d.getUint32(at + 42, true),
            name: zipName(directory.subarray(at + 46, at + 46 + nameLength), (d.getUint16(at + 8, true) & 0x800) !== 0),
        };
        // The sizes and the place of a large member stand in its ZIP64 field.
        for (let x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
            const id = d.getUint16(x, true);
            const length = d.getUint16(x + 2, true);
            if (id === 1) {
                let y = x + 4;
                for (const field of ['size', 'packed', 'local']) {
                    if (entry[field] === 0xffffffff && y + 8 <= x + 4 + length) {
                        entry[field] = Number(d.getBigUint64(y, true));
                        y += 8;
                    }
                }
            }
            x += 4 + length;
        }
        entries.push(entry);
        at += 46 + nameLength + extraLength + d.getUint16(at + 32, true);
    }

    const members = [];
    let unpacked = 0;
    for (const entry of entries) {
        const member = { name: entry.name, content: null, link: false };
        const unixType = (entry.attributes >>> 16) & 0o170000;
        member.link = entry.madeBy === 3 && unixType === 0o120000;
        if (!member.link && wanted(entry.name)) {
            if ((entry.flags & 1) !== 0 || entry.method === 99)
                throw new ZipFault('Encrypted', entry.name);
            if (entry.method !== 0 && entry.method !== 8)
                throw new ZipFault('UnknownMethod', entry.name);
            const header = await read(entry.local, 30);
            const h = new DataView(header.buffer);
            if (header.length < 30 || h.getUint32(0, true) !== 0x04034b50)
                throw new ZipFault(entry.local >= file.size ? 'Truncated' : 'Damaged', entry.name);
            const from = entry.local + 30 + h.getUint16(26, true) + h.getUint16(28, true);
            if (from + entry.packed > file.size)
                throw new ZipFault('Truncated', entry.name);
            const packed = await read(from, entry.packed);
            const parts = [];
            let length = 0;
            const take = (chunk) => {
                length += chunk.length;
                unpacked += chunk.length;
                if (length > bounds.file)
                    throw new ZipFault('MemberTooLarge', entry.name);
                if (unpacked > bounds.all)
                    throw new ZipFault('TooLarge');
                parts.push(chunk);
            };
            if (entry.method === 0) {
                take(packed);
            } else {
                const inflate = new DecompressionStream('deflate-raw');
                const writer = inflate.writable.getWriter();
                writer.write(packed).then(() => writer.close()).catch(() => {});
                const reader = inflate.readable.getReader();
                try {
                    for (;;) {
                        const { done, value } = await reader.read();
                        if (done)
                            break;
                        take(value);
                    }
                } catch (e) {
                    reader.cancel().catch(() => {});
                    throw e instanceof ZipFault ? e : new ZipFault('Damaged', entry.name);
                }
            }
            member.content = joinBytes(parts);
            if (crc32(member.content) !== entry.crc)
                throw new ZipFault('Damaged', entry.name);
        }
        members.push(member);
    }
    return members;
}
