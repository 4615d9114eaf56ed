// Compares two PNG pictures of the same size pixel by pixel, for a change to drawing that must not
// change what a person sees: the largest difference of any channel (0-255), how many pixels differ
// by more than the tolerance, and where the first such pixel is. Exit 0 when none does, 1 when some
// do, 2 when the pictures cannot be read or their sizes differ.
//   png_diff A.png B.png [--tolerance N] [--diff OUT.png]
// --diff writes the differences, amplified eight times, as a picture to look at.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};
};

bool load(const char* path, Picture& picture) {
    int channels = 0;
    picture.pixels.reset(stbi_load(path, &picture.width, &picture.height, &channels, 3));
    if (picture.pixels) return true;
    std::fprintf(stderr, "png_diff: %s cannot be read: %s\n", path, stbi_failure_reason());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    int tolerance = 2;
    const char* diffPath = nullptr;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tolerance") == 0 && i + 1 < argc) {
            tolerance = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--diff") == 0 && i + 1 < argc) {
            diffPath = argv[++i];
        } else {
            paths.push_back(argv[i]);
        }
    }
    if (paths.size() != 2 || tolerance < 0) {
        std::fprintf(stderr, "png_diff: usage: png_diff A.png B.png [--tolerance N] [--diff OUT.png]\n");
        return 2;
    }
    Picture a, b;
    if (!load(paths[0], a) || !load(paths[1], b)) return 2;
    if (a.width != b.width || a.height != b.height) {
        std::fprintf(stderr, "png_diff: the sizes differ: %dx%d and %dx%d\n", a.width, a.height, b.width,
                     b.height);
        return 2;
    }
    const std::size_t count = static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height);
    std::vector<unsigned char> diff(count * 3);
    int largest = 0;
    std::size_t over = 0, first = count;
    for (std::size_t p = 0; p < count; ++p) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int{a.pixels.get()[p * 3 + c]} - int{b.pixels.get()[p * 3 + c]});
            most = std::max(most, d);
            diff[p * 3 + c] = static_cast<unsigned char>(std::min(255, d * 8));
        }
        largest = std::max(largest, most);
        if (most > tolerance) {
            ++over;
            first = std::min(first, p);
        }
    }
    std::printf("png_diff: %dx%d, largest difference %d, %zu pixel(s) (%.4f %%) over %d", a.width, a.height,
                largest, over, 100.0 * static_cast<double>(over) / static_cast<double>(count), tolerance);
    if (over > 0)
        std::printf(", the first at (%zu, %zu)", first % static_cast<std::size_t>(a.width),
                    first / static_cast<std::size_t>(a.width));
    std::printf("\n");
    if (diffPath != nullptr &&
        stbi_write_png(diffPath, a.width, a.height, 3, diff.data(), a.width * 3) == 0) {
        std::fprintf(stderr, "png_diff: %s could not be written\n", diffPath);
        return 2;
    }
    return over == 0 ? 0 : 1;
}
