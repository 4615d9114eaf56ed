/*
 * Encodes RGB rows as a PNG and streams it to a file. The encoder hands its output in pieces to
 * writeChunk, which notes the first failure in the PngFile, and writePng reports it once the file
 * is closed.
 */
#include "engine/window/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <stb_image_write.h>

namespace barrage {

namespace {
struct PngFile {
    std::FILE* file;
    bool failed = false;
    int error = 0;
};

void writeChunk(void* context, void* data, int size) {
    auto& out = *static_cast<PngFile*>(context);
    // Later pieces are dropped after a failure, so the error kept is the first one.
    if (out.failed) return;
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), out.file) != static_cast<std::size_t>(size)) {
        out.failed = true;
        out.error = errno;
    }
}

std::string reason(int error) { return error == ENOSPC ? "the disk is full" : std::strerror(error); }
}  // namespace

bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height,
              std::string& error) {
    // The cast comes first so that the product is worked out in size_t, not int. 4 x 2 pixels need
    // 24 bytes.
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<std::size_t>(width) * height * 3) {
        error = "no picture to write to " + path;
        return false;
    }
    // Our own file, so a failed write or close (a full disk shows only there) is seen and told.
    PngFile out{std::fopen(path.c_str(), "wb")};
    if (out.file == nullptr) {
        error = "cannot write " + path + ": " + reason(errno);
        return false;
    }
    const int encoded = stbi_write_png_to_func(writeChunk, &out, width, height, 3, rgb.data(), width * 3);
    if (!out.failed && std::fflush(out.file) != 0) out.failed = true, out.error = errno;
    // Runs after a failed write too, so the stream is released on every path below.
    if (std::fclose(out.file) != 0 && !out.failed) out.failed = true, out.error = errno;
    if (encoded == 0) {
        error = "cannot encode the picture for " + path;
        return false;
    }
    if (out.failed) {
        error = "cannot write " + path + ": " + reason(out.error);
        return false;
    }
    return true;
}

}  // namespace barrage
