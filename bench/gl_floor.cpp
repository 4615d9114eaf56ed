// The bare GL floor on its own, in a window of its own with no engine: frames per second of the
// target cleared and copied to the window, of N points drawn as the game draws its sphere
// projectiles, or of one full-screen pass. render_bench runs the same frames beside the engine's.
//   gl_floor [--count N] [--empty] [--quad] [--frames N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <SDL.h>

#include "bench/floor/gl_floor_frames.h"

int main(int argc, char** argv) {
    int count = 5000, frames = 300;
    bool empty = false, quad = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--empty") == 0) {
            empty = true;
        } else if (std::strcmp(argv[i], "--quad") == 0) {
            quad = true;
        } else if (std::strcmp(argv[i], "--count") == 0 && hasValue) {
            count = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            frames = std::atoi(argv[++i]);
        } else {
            count = -1;
            break;
        }
    }
    if (count < 1 || frames < 1) {
        std::fprintf(stderr, "gl_floor: usage: gl_floor [--count N] [--empty] [--quad] [--frames N]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gl_floor: no display: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("gl_floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280,
                                          720, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext gl = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (gl == nullptr) {
        std::fprintf(stderr, "gl_floor: no OpenGL ES 3.0 context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    std::string why;
    auto floor = barrage::bench::GlFloor::create(why);
    if (!floor) {
        std::fprintf(stderr, "gl_floor: %s\n", why.c_str());
        return 1;
    }
    // The render benchmark's projectiles: the same spread, seed and size.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-20, 20), y(0, 20), z(0, 10);
    std::vector<float> spheres;
    for (int i = 0; i < count; ++i) spheres.insert(spheres.end(), {x(random), y(random), z(random), 0.15f});
    const barrage::bench::FloorCamera camera;
    std::chrono::steady_clock::time_point start;
    for (int f = -10; f < frames; ++f) {
        if (f == 0) start = std::chrono::steady_clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
        }
        for (std::size_t i = 0; i < spheres.size(); i += 4) {
            spheres[i] += 0.05f;
            if (spheres[i] > 20) spheres[i] -= 40;
        }
        if (empty)
            floor->clearAndBlit(1280, 720);
        else if (quad)
            floor->fullScreenQuad(1280, 720);
        else
            floor->points(spheres, camera, 1280, 720);
        SDL_GL_SwapWindow(window);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("gl_floor: %s at 1280x720: %.1f frames per second (%.2f ms a frame)\n",
                empty ? "clear and copy" : (quad ? "one full-screen pass" : "points"), frames / seconds,
                1000 * seconds / frames);
    floor.reset();
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
