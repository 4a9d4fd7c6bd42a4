/*
 * Opens a mod pack zip through libzip and hands out its manifest and the decoded bytes of its
 * textures. Both constructors end in Open, which puts a callback source over a program stream, has
 * libzip check the archive, and parses the manifest. EntryBytes later uses that manifest to find
 * an image, inflate it under a size limit, convert it to the texture's form and compare its hash.
 * Reads share the one stream and its position, so the archive and the stream live together in
 * TZip.
 */
#include "mods/PackArchive.h"

#include <zip.h>

#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

#include "imaging/PodUtils.h"
#include "mods/PackFormat.h"
#include "platform/FileStream.h"
#include "platform/FileUtils.h"
#include "platform/MemoryStream.h"
#include "platform/StreamErrors.h"

using namespace packs;

namespace {
// The zip library reads the pack through this source, over one of the program's streams, so
// that the pack is opened and read like every other file (and a pack in memory alike).
struct TStreamSource {
    // Owned here and not by libzip, which only gets a pointer to this struct; the struct must stay
    // at its address until the archive is discarded.
    std::unique_ptr<TStream> Stream;
    int64_t Size = 0;
    zip_error_t Error{};
};

zip_int64_t StreamSourceCommand(void* state, void* data, zip_uint64_t length,
                                zip_source_cmd_t command) {
    auto& source = *static_cast<TStreamSource*>(state);
    // No exception may pass through the library's frames.
    try {
        switch (command) {
        case ZIP_SOURCE_OPEN:
            source.Stream->SetPosition(0);
            return 0;
        case ZIP_SOURCE_READ: {
            // Stream reads take a 32-bit count, so a larger request is cut down; a short read is a
            // valid answer, and libzip asks again.
            const auto count = static_cast<int32_t>(
                std::min<zip_uint64_t>(length, std::numeric_limits<int32_t>::max()));
            const int32_t read = source.Stream->Read(data, count);
            if (read < 0) {
                zip_error_set(&source.Error, ZIP_ER_READ, 0);
                return -1;
            }
            return read;
        }
        // Nothing to release: the stream goes with TStreamSource, and a later open rewinds it.
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.Error);
            if (stat == nullptr) {
                return -1;
            }
            zip_stat_init(stat);
            // Only the size is marked valid, so libzip does not rely on the other fields.
            stat->valid = ZIP_STAT_SIZE;
            stat->size = static_cast<zip_uint64_t>(source.Size);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source.Error, data, length);
        case ZIP_SOURCE_SEEK: {
            // Resolves the request, whether relative to the start, the current position or the
            // end, and refuses a result outside 0 to Size.
            const zip_int64_t offset = zip_source_seek_compute_offset(
                static_cast<zip_uint64_t>(source.Stream->GetPosition()),
                static_cast<zip_uint64_t>(source.Size), data, length, &source.Error);
            if (offset < 0) {
                return -1;
            }
            source.Stream->SetPosition(static_cast<int32_t>(offset));
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return source.Stream->GetPosition();
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&source.Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    } catch (...) {
        zip_error_set(&source.Error, ZIP_ER_READ, 0);
        return -1;
    }
}

std::string ZipMessage(zip_error_t* error) {
    // Returns a copy, because the text belongs to the error object; take it before zip_error_fini
    // or before closing the file that holds the error.
    return zip_error_strerror(error);
}

std::unique_ptr<TStream> OpenPackFile(const std::string& fileName) {
    // A FIFO or a device would block or never end: only a regular file is opened.
    std::error_code ec;
    // A missing path or a failed status query is not refused here but goes on to the TFileStream
    // constructor.
    const auto status = std::filesystem::status(Utf8Path(fileName), ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw EStreamError("not a regular file");
    }
    auto stream = std::make_unique<TFileStream>(fileName, TFileStream::fmOpenRead);
    (void)stream->CheckedSize(); // streams hold at most 2 GiB
    return stream;
}
} // namespace

struct TPackArchive::TZip {
    TStreamSource Source;
    zip_t* Archive = nullptr;

    // The archive goes first: discarding it also frees its source, which can still call
    // StreamSourceCommand on Source. Archive is null when Open failed before or during
    // zip_open_from_source.
    ~TZip() {
        if (Archive != nullptr) {
            zip_discard(Archive);
        }
        zip_error_fini(&Source.Error);
    }

    // The entry's bytes, refused past maxBytes before any is inflated, and read no further
    // than the size the zip claims for it.
    std::vector<uint8_t> Read(const std::string& name, int64_t maxBytes, const char* what) const {
        const zip_int64_t index = zip_name_locate(Archive, name.c_str(), 0);
        if (index < 0) {
            throw EStreamError(name + ": not in the pack");
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The size must be known, since both the limit and the buffer below rest on it.
        if (zip_stat_index(Archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0) {
            throw EStreamError(name + ": " + ZipMessage(zip_get_error(Archive)));
        }
        if (stat.size > static_cast<zip_uint64_t>(maxBytes)) {
            throw EStreamError(name + ": " + std::to_string(stat.size) + " bytes, more than " +
                               what + " can need (at most " + std::to_string(maxBytes) + ")");
        }
        zip_file_t* file = zip_fopen_index(Archive, static_cast<zip_uint64_t>(index), 0);
        if (file == nullptr) {
            throw EStreamError(name + ": " + ZipMessage(zip_get_error(Archive)));
        }
        // One byte beyond the claimed size tells a zip whose data run on.
        std::vector<uint8_t> bytes(static_cast<size_t>(stat.size) + 1);
        size_t got = 0;
        // zip_fread may return less than asked, so reading goes on until the end or a full buffer.
        // With a claimed size of 100 the buffer holds 101: ending with 60 or 101 bytes is refused,
        // and only exactly 100 passes.
        while (got < bytes.size()) {
            const zip_int64_t read = zip_fread(file, bytes.data() + got, bytes.size() - got);
            if (read < 0) {
                const std::string message = ZipMessage(zip_file_get_error(file));
                zip_fclose(file);
                throw EStreamError(name + ": " + message);
            }
            if (read == 0) {
                break;
            }
            got += static_cast<size_t>(read);
        }
        zip_fclose(file);
        if (got != stat.size) {
            throw EStreamError(name + ": its data do not have the size the zip claims (damaged "
                                      "pack)");
        }
        bytes.resize(got);
        return bytes;
    }
};

// An upper limit for a PNG of this size: each row has a filter byte and up to 4 bytes a pixel,
// plus an eighth for poor compression and 1 MiB for other chunks. For 256 x 256 that is 262400 +
// 32800 + 1048576 = 1343776 bytes. The sums are done in 64 bits so that large dimensions do not
// overflow 32.
int64_t MaxPackImageBytes(int32_t width, int32_t height) {
    const int64_t rows = static_cast<int64_t>(height) * (1 + 4 * static_cast<int64_t>(width));
    return rows + rows / 8 + (1 << 20);
}

TPackArchive::TPackArchive(const std::string& fileName) {
    Open(OpenPackFile(fileName));
}

TPackArchive::TPackArchive(std::unique_ptr<TStream> zip) {
    Open(std::move(zip));
}

// Defined here because TZip is complete only in this file.
TPackArchive::~TPackArchive() = default;

// A throw at any step leaves cleanup to zip_, whose TZip releases whatever has been set up so far.
void TPackArchive::Open(std::unique_ptr<TStream> zip) {
    zip_ = std::make_unique<TZip>();
    TStreamSource& source = zip_->Source;
    zip_error_init(&source.Error);
    source.Size = zip->GetSize();
    source.Stream = std::move(zip);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* zipSource = zip_source_function_create(StreamSourceCommand, &source, &error);
    if (zipSource == nullptr) {
        const std::string message = ZipMessage(&error);
        zip_error_fini(&error);
        throw EStreamError("not a mod pack: " + message);
    }
    // On success the archive takes over zipSource; on failure it stays ours, hence the
    // zip_source_free below.
    zip_->Archive = zip_open_from_source(zipSource, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (zip_->Archive == nullptr) {
        zip_source_free(zipSource);
        const std::string message = ZipMessage(&error);
        zip_error_fini(&error);
        throw EStreamError("not a mod pack: " + message);
    }
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(zip_->Archive, 0);
    if (count < 0 || static_cast<zip_uint64_t>(count) > MaxZipEntries) {
        throw EStreamError("not a mod pack: more than " + std::to_string(MaxZipEntries) +
                           " files in the zip");
    }
    // Tested ahead of Read so that an ordinary zip is reported as not being a mod pack.
    if (zip_name_locate(zip_->Archive, PackManifestName, 0) < 0) {
        throw EStreamError(std::string("not a mod pack: the zip holds no ") + PackManifestName);
    }
    const std::vector<uint8_t> text = zip_->Read(PackManifestName, MaxManifestBytes, "a manifest");
    // The text is kept exactly as read, because ApplyModPack derives the pack's id from it and
    // stores it in the journal.
    manifestText_.assign(text.begin(), text.end());
    manifest_ = ReadPackManifest(manifestText_);
}

const TPackManifest& TPackArchive::Manifest() const {
    return manifest_;
}

const std::string& TPackArchive::ManifestText() const {
    return manifestText_;
}

TTextureBytes TPackArchive::EntryBytes(size_t index) const {
    // An index past the entries raises std::out_of_range, not EStreamError.
    const TPackEntry& entry = manifest_.Entries.at(index);
    const TTextureSignature& signature = entry.Signature;
    const std::vector<uint8_t> image =
        zip_->Read(entry.Image, MaxPackImageBytes(signature.Width, signature.Height),
                   "a PNG image of its texture");
    TMemoryStream source;
    source.WriteBuffer(image.data(), static_cast<int32_t>(image.size()));
    // Writing left the position at the end, while the converters read from the current position.
    source.SetPosition(0);
    TTextureBytes bytes;
    try {
        if (signature.Form == TTextureForm::Paletted) {
            PngToPal8(source, bytes.Pixels, bytes.Palette, signature.Width, signature.Height);
        } else {
            PngToRgb565(source, bytes.Pixels, signature.Width, signature.Height);
        }
    } catch (const EStreamError& e) {
        throw EStreamError(entry.Image + ": " + e.what());
    }
    // The hash is of the converted texture bytes, not of the PNG file, so the same pixels
    // compressed differently still match.
    if (TextureBytesHash(bytes) != entry.New) {
        throw EStreamError(entry.Image + ": not the texture its entry names (damaged pack)");
    }
    // Rewound so that the caller reads both streams from the start; Palette is left empty for a
    // texture that is not paletted.
    bytes.Pixels.SetPosition(0);
    bytes.Palette.SetPosition(0);
    return bytes;
}
