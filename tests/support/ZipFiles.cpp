/*
 * Builds zip archives in memory and takes them apart with libzip, with no file on disk. ZipOf has
 * libzip write into a growable buffer and reads that buffer back once the archive is closed;
 * ZipEntries opens the given bytes read-only and unpacks the entries in index order.
 */
#include "ZipFiles.h"

#include <zip.h>

#include <stdexcept>

namespace fixtures {

Bytes ZipOf(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("zip_open_from_source failed");
    }
    // zip_close drops the archive's own reference to the buffer; this extra one keeps the finished
    // bytes readable until zip_source_free below.
    zip_source_keep(buffer);
    for (const ZipEntry& entry : entries) {
        // The source points at the entry's bytes without copying them, and libzip reads them only
        // in zip_close, so entries must live until then.
        zip_source_t* source =
            zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
        const zip_int64_t index =
            zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            throw std::runtime_error("zip_file_add failed for " + entry.name);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                                 entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    }
    if (zip_close(archive) != 0) {
        throw std::runtime_error("zip_close failed");
    }
    zip_stat_t stat;
    zip_source_stat(buffer, &stat);
    Bytes zip(stat.size);
    zip_source_open(buffer);
    zip_source_read(buffer, zip.data(), zip.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    return zip;
}

std::vector<ZipEntry> ZipEntries(const Bytes& zip) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (archive == nullptr) {
        // A failed open leaves the source with the caller; after a successful one zip_discard
        // releases it.
        zip_source_free(source);
        throw std::runtime_error("not a zip");
    }
    std::vector<ZipEntry> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
        ZipEntry entry{stat.name, Bytes(stat.size), stat.comp_method != ZIP_CM_STORE};
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, entry.bytes.data(), entry.bytes.size());
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    zip_discard(archive);
    return entries;
}

Bytes BytesOfText(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

} // namespace fixtures
