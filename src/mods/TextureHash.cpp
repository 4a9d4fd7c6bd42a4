/*
 * Hashes plain bytes, or a texture's pixels and palette as one run, with Nettle's SHA-256; each
 * call starts its own context.
 */
#include "mods/TextureHash.h"

#include <nettle/sha2.h>

#include "textures/TextureImages.h"

namespace {
void Update(sha256_ctx& context, const uint8_t* data, size_t size) {
    // With size 0 the context stays as it was and data is not used.
    if (size > 0) {
        sha256_update(&context, size, data);
    }
}
} // namespace

TSha256 Sha256Of(const uint8_t* data, size_t size) {
    sha256_ctx context;
    sha256_init(&context);
    Update(context, data, size);
    TSha256 digest;
    sha256_digest(&context, digest.Bytes.size(), digest.Bytes.data());
    return digest;
}

TSha256 TextureBytesHash(const TTextureBytes& bytes) {
    sha256_ctx context;
    sha256_init(&context);
    Update(context, bytes.Pixels.Memory(), static_cast<size_t>(bytes.Pixels.Size()));
    // No separator goes in between, so an empty palette gives the digest of the pixels alone.
    Update(context, bytes.Palette.Memory(), static_cast<size_t>(bytes.Palette.Size()));
    TSha256 digest;
    sha256_digest(&context, digest.Bytes.size(), digest.Bytes.data());
    return digest;
}
