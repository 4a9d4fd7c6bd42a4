/*
 * Collects changed textures and writes them as one zip. Add checks and encodes each texture at
 * once, keeping the PNG in images_ and its description in the manifest under the same index. Write
 * then builds the whole zip in memory, lets libzip finish it, and copies it to a safe writer that
 * is committed last. libzip reads the entries' bytes only when the archive is closed, so the
 * vectors given to it must outlive that step.
 */
#include "mods/PackWriter.h"

#include <zip.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "imaging/PodUtils.h"
#include "mods/PackFormat.h"
#include "platform/SafeFileWriter.h"
#include "platform/StreamErrors.h"

using namespace packs;

namespace {
// An archive being built in memory, and the buffer it is built in.
class TZipInMemory {
public:
    TZipInMemory() {
        zip_error_init(&error_);
        buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error_);
        if (buffer_ != nullptr) {
            archive_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error_);
        }
        // The destructor does not run when a constructor throws, so everything is released here.
        // The message is copied first, because zip_error_fini may free its text.
        if (archive_ == nullptr) {
            const std::string message = zip_error_strerror(&error_);
            zip_source_free(buffer_);
            zip_error_fini(&error_);
            throw EStreamError("Cannot make the zip: " + message);
        }
        // The buffer outlives the archive's close, which writes into it.
        zip_source_keep(buffer_);
    }
    ~TZipInMemory() {
        // Still set when Finish was not reached or failed; the archive is then dropped without
        // being written. The buffer is released separately, through the reference the constructor
        // kept.
        if (archive_ != nullptr) {
            zip_discard(archive_);
        }
        zip_source_free(buffer_);
        zip_error_fini(&error_);
    }
    TZipInMemory(const TZipInMemory&) = delete;
    TZipInMemory& operator=(const TZipInMemory&) = delete;

    // Adds name holding the bytes, which must live until Finish; compressed or stored.
    void Add(const std::string& name, const std::vector<uint8_t>& bytes, bool compress) {
        zip_source_t* source = zip_source_buffer(archive_, bytes.data(), bytes.size(), 0);
        const zip_int64_t index =
            source == nullptr ? -1 : zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // libzip owns the source once zip_file_add succeeds; after a failure it is still ours to
        // free.
        if (index < 0) {
            zip_source_free(source);
            Fail();
        }
        if (zip_set_file_compression(archive_, static_cast<zip_uint64_t>(index),
                                     compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0) {
            Fail();
        }
    }

    // Closes the archive and writes the zip's bytes to out.
    void Finish(TStream& out) {
        if (zip_close(archive_) != 0) {
            Fail();
        }
        // A successful zip_close has freed the archive, so the destructor must not discard it
        // again. After a failed one the archive is still valid, and Fail can read its error.
        archive_ = nullptr;
        zip_stat_t stat;
        if (zip_source_stat(buffer_, &stat) != 0 || zip_source_open(buffer_) != 0) {
            throw EStreamError("Cannot make the zip: " +
                               std::string(zip_error_strerror(zip_source_error(buffer_))));
        }
        std::vector<uint8_t> chunk(1 << 20);
        zip_int64_t read = 0;
        // A read returns at most the chunk's 1048576 bytes, so the cast to int32_t loses nothing.
        // Zero ends the loop, and so does a negative value, which is told apart below.
        while ((read = zip_source_read(buffer_, chunk.data(), chunk.size())) > 0) {
            out.WriteBuffer(chunk.data(), static_cast<int32_t>(read));
        }
        zip_source_close(buffer_);
        if (read < 0) {
            throw EStreamError("Cannot make the zip: " +
                               std::string(zip_error_strerror(zip_source_error(buffer_))));
        }
    }

private:
    // Reads the error from the archive, so it may be used only while archive_ is set.
    [[noreturn]] void Fail() {
        throw EStreamError("Cannot make the zip: " +
                           std::string(zip_error_strerror(zip_get_error(archive_))));
    }

    zip_error_t error_{};
    zip_source_t* buffer_ = nullptr;
    zip_t* archive_ = nullptr;
};

std::vector<uint8_t> PngOf(const TTextureSignature& signature, const TTextureBytes& bytes) {
    // The converters read from the streams' positions: copies at their start.
    TMemoryStream pixels = bytes.Pixels;
    TMemoryStream palette = bytes.Palette;
    pixels.SetPosition(0);
    palette.SetPosition(0);
    TMemoryStream png;
    if (signature.Form == TTextureForm::Paletted) {
        Pal8ToPng(pixels, palette, png, signature.Width, signature.Height);
    } else {
        Rgb565ToPng(pixels, png, signature.Width, signature.Height);
    }
    return std::vector<uint8_t>(png.Memory(), png.Memory() + png.Size());
}
} // namespace

void TPackWriter::Add(TPackEntry entry, const TTextureBytes& newBytes) {
    const TTextureSignature& signature = entry.Signature;
    // Widened before multiplying, so that large sizes do not overflow 32 bits. A 256 by 256
    // paletted texture needs 65536 pixel bytes and a palette of 768 (256 colours of 3 bytes); in
    // the other form it needs 131072 and no palette.
    const int64_t pixels = static_cast<int64_t>(signature.Width) * signature.Height *
                           (signature.Form == TTextureForm::Paletted ? 1 : 2);
    const int32_t palette = signature.Form == TTextureForm::Paletted ? 768 : 0;
    if (newBytes.Pixels.Size() != pixels || newBytes.Palette.Size() != palette) {
        throw EStreamError("Internal error");
    }
    // Texture 3 of data/city.bl4 becomes "data/city.bl4.3.png" behind the folder prefix; the
    // number keeps textures of one file apart.
    entry.Image =
        std::string(PackImageFolder) + entry.File + "." + std::to_string(entry.Texture) + ".png";
    // Must come before the move below, since signature refers into entry. If encoding raises,
    // neither list has grown and the indexes still match.
    images_.push_back(PngOf(signature, newBytes));
    manifest_.Entries.push_back(std::move(entry));
}

void TPackWriter::Write(const std::string& fileName, const TPackInfo& info) {
    manifest_.Info = info;
    const std::string text = WritePackManifest(manifest_);
    // Declared before zip and thus destroyed after it, as the archive refers to these bytes
    // without copying them.
    const std::vector<uint8_t> manifestBytes(text.begin(), text.end());
    TZipInMemory zip;
    zip.Add(PackManifestName, manifestBytes, true);
    // PNG images are compressed already.
    for (size_t i = 0; i < images_.size(); ++i) {
        zip.Add(manifest_.Entries[i].Image, images_[i], false);
    }
    // Opened only once all entries are in the archive; an exception from Finish skips Commit.
    TSafeFileWriter out(fileName);
    zip.Finish(out);
    out.Commit();
}
