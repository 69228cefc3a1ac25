// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// ZIP files for tests, made two ways: by hand, byte by byte as a streaming writer such as a
// learning platform's download makes them, and with libzip for compressed and encrypted ones.
#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
    std::string name;
    std::string content;
    bool encrypted = false; // with libzip only
    bool link = false;      // a symbolic link to the content, by hand only
};

inline std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Stored, not compressed; each member's sizes and checksum in a data descriptor after it, as a
// writer that cannot seek back puts them; names flagged as UTF-8 or left as raw bytes (CP437).
inline std::string StoredZip(const std::vector<ZipMember>& members, bool utf8Names = true) {
    std::string zip, directory;
    const auto put = [](std::string& out, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const auto zeros = [](std::string& out, std::size_t bytes) { out.append(bytes, '\0'); };
    const std::uint32_t flags = 0x0008u | (utf8Names ? 0x0800u : 0u);
    for (const ZipMember& m : members) {
        const auto offset = static_cast<std::uint32_t>(zip.size());
        const std::uint32_t crc = Crc32(m.content);
        const auto size = static_cast<std::uint32_t>(m.content.size());
        const auto nameSize = static_cast<std::uint32_t>(m.name.size());
        put(zip, 0x04034b50, 4);
        put(zip, 20, 2);
        put(zip, flags, 2);
        put(zip, 0, 2);    // stored
        put(zip, 0, 2);    // time
        put(zip, 0x21, 2); // 1 January 1980
        zeros(zip, 4 * 3); // checksum and sizes follow the data
        put(zip, nameSize, 2);
        put(zip, 0, 2);
        zip += m.name + m.content;
        put(zip, 0x08074b50, 4);
        put(zip, crc, 4);
        put(zip, size, 4);
        put(zip, size, 4);

        put(directory, 0x02014b50, 4);
        put(directory, 0x031E, 2); // made on Unix
        put(directory, 20, 2);
        put(directory, flags, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0x21, 2);
        put(directory, crc, 4);
        put(directory, size, 4);
        put(directory, size, 4);
        put(directory, nameSize, 2);
        zeros(directory, 2 * 3 + 2); // extra, comment, disk, internal attributes
        put(directory, m.link ? 0120777u << 16 : 0u, 4);
        put(directory, offset, 4);
        directory += m.name;
    }
    const auto directoryAt = static_cast<std::uint32_t>(zip.size());
    zip += directory;
    put(zip, 0x06054b50, 4);
    zeros(zip, 2 * 2);
    put(zip, static_cast<std::uint32_t>(members.size()), 2);
    put(zip, static_cast<std::uint32_t>(members.size()), 2);
    put(zip, static_cast<std::uint32_t>(directory.size()), 4);
    put(zip, directoryAt, 4);
    put(zip, 0, 2);
    return zip;
}

// Deflated with libzip, the members marked so encrypted with AES-256; true when it worked.
inline bool DeflatedZip(const std::string& path, const std::vector<ZipMember>& members) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ZipMember& m : members) {
        zip_source_t* source = zip_source_buffer(archive, m.content.data(), m.content.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, m.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (source && index < 0)
            zip_source_free(source);
        if (index < 0 ||
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     9) != 0 ||
            (m.encrypted && zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index),
                                                    ZIP_EM_AES_256, "geheim") != 0)) {
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}
