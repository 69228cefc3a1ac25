// SPDX-License-Identifier: GPL-3.0-or-later
// Files in and out of the page: reading the start of a file, files dropped on the page, and a
// download or the system's save dialog.

// The bytes of a file up to the end of its lineCount-th line (CR ends a line) or a Ctrl-Z,
// read a piece at a time: a huge file costs no more than the lines that count.
async function fileStart(file, lineCount) {
    const chunk = 1 << 20;
    const parts = [];
    let lineEnds = 0;
    for (let offset = 0; offset < file.size && lineEnds < lineCount;) {
        const bytes = new Uint8Array(await file.slice(offset, offset + chunk).arrayBuffer());
        if (bytes.length === 0)
            break;
        offset += bytes.length;
        const end = bytes.indexOf(26);
        parts.push(end >= 0 ? bytes.subarray(0, end + 1) : bytes);
        if (end >= 0)
            break;
        for (let at = bytes.indexOf(13); at >= 0 && lineEnds < lineCount;
             at = bytes.indexOf(13, at + 1))
            ++lineEnds;
    }
    return joinBytes(parts);
}

function joinBytes(parts) {
    const all = new Uint8Array(parts.reduce((n, part) => n + part.length, 0));
    let at = 0;
    for (const part of parts) {
        all.set(part, at);
        at += part.length;
    }
    return all;
}

// Files dropped anywhere on the page go to dropped(files); the browser would otherwise leave
// the page for them. While files are dragged over it, the body has the class "dragging".
function acceptDroppedFiles(dropped) {
    const carriesFiles = (e) => e.dataTransfer && [...e.dataTransfer.types].includes('Files');
    let depth = 0;
    document.addEventListener('dragenter', (e) => {
        if (carriesFiles(e)) {
            ++depth;
            document.body.classList.add('dragging');
        }
    });
    document.addEventListener('dragleave', () => {
        if (depth > 0 && --depth === 0)
            document.body.classList.remove('dragging');
    });
    document.addEventListener('dragover', (e) => {
        if (carriesFiles(e))
            e.preventDefault();
    });
    document.addEventListener('drop', (e) => {
        depth = 0;
        document.body.classList.remove('dragging');
        if (!e.dataTransfer || e.dataTransfer.files.length === 0)
            return;
        e.preventDefault();
        dropped(e.dataTransfer.files, e.dataTransfer.items);
    });
}

function download(bytes, name, type = 'application/octet-stream') {
    const link = make('a', document.body, {
        href: URL.createObjectURL(new Blob([bytes], { type })), download: name,
    });
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// Saving offers the system's save dialog where the browser has one and downloads the file
// elsewhere, as in a learning platform's frame, which may not open the dialog. bytes() is
// asked once the file is to be written; gives the name saved under, null when cancelled.
// A failed write throws the browser's error.
async function saveFile(bytes, name, type) {
    if (typeof window.showSaveFilePicker !== 'function') {
        download(bytes(), name);
        return name;
    }
    let handle;
    try {
        handle = await window.showSaveFilePicker({ suggestedName: name, types: [type] });
    } catch (e) {
        if (e.name === 'AbortError')
            return null;
        download(bytes(), name);
        return name;
    }
    const writer = await handle.createWritable();
    await writer.write(bytes());
    await writer.close();
    return handle.name;
}
