// The floor of a windowed frame: a window as the game opens it (GL ES 3, 24-bit depth,
// double buffered) drawing a given number of triangles in one call with a flat shader, the
// triangles tiled over the whole window so every pixel is drawn about as often as in a
// scene. Prints the milliseconds a frame over the frames after the first ten, the time from
// the start of the program to the first swap, and the peak resident memory.
//   gl_floor TRIANGLES [FRAMES] [WIDTH HEIGHT]
#include <GLES3/gl3.h>
#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

unsigned compile(GLenum kind, const char* text) {
    unsigned s = glCreateShader(kind);
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    Clock::time_point started = Clock::now();
    if (argc < 2) {
        std::fprintf(stderr, "usage: gl_floor TRIANGLES [FRAMES] [WIDTH HEIGHT]\n");
        return 2;
    }
    long triangles = std::max(1L, std::atol(argv[1]));
    long frames = argc > 2 ? std::max(11L, std::atol(argv[2])) : 610;
    int width = argc > 4 ? std::atoi(argv[3]) : 1280;
    int height = argc > 4 ? std::atoi(argv[4]) : 720;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("gl floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    unsigned program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, R"(#version 300 es
layout(location = 0) in vec3 a_position;
void main() { gl_Position = vec4(a_position, 1.0); })"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, R"(#version 300 es
precision mediump float;
out vec4 o_color;
void main() { o_color = vec4(0.5, 0.6, 0.7, 1.0); })"));
    glLinkProgram(program);

    // A grid of cells over the window, two triangles a cell, as many cells as it takes.
    long cells = (triangles + 1) / 2;
    long across = std::max(1L, static_cast<long>(std::ceil(std::sqrt(cells * 16.0 / 9.0))));
    long down = (cells + across - 1) / across;
    std::vector<float> v;
    v.reserve(static_cast<size_t>(triangles) * 9);
    for (long t = 0; t < triangles; ++t) {
        long cell = t / 2;
        float x0 = -1 + 2.0f * static_cast<float>(cell % across) / static_cast<float>(across);
        float y0 = -1 + 2.0f * static_cast<float>(cell / across) / static_cast<float>(down);
        float x1 = x0 + 2.0f / static_cast<float>(across),
              y1 = y0 + 2.0f / static_cast<float>(down);
        float z = 0.5f - 0.4f * static_cast<float>(t % 7) / 7;
        if (t % 2 == 0) {
            v.insert(v.end(), {x0, y0, z, x1, y0, z, x1, y1, z});
        } else {
            v.insert(v.end(), {x0, y0, z, x1, y1, z, x0, y1, z});
        }
    }
    unsigned vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnable(GL_DEPTH_TEST);

    Clock::time_point timed_from{};
    double first_swap_ms = 0;
    for (long f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        if (f == 10) {
            glFinish();
            timed_from = Clock::now();
        }
        glViewport(0, 0, width, height);
        glClearColor(0.2f, 0.3f, 0.4f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles * 3));
        SDL_GL_SwapWindow(window);
        if (f == 0) {
            first_swap_ms =
                std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        }
    }
    glFinish();
    double per_frame =
        std::chrono::duration<double, std::milli>(Clock::now() - timed_from).count() /
        static_cast<double>(frames - 10);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld triangles at %d x %d: %.2f ms a frame; first swap %.0f ms; peak RSS %.1f MB\n",
                triangles, width, height, per_frame, first_swap_ms,
                static_cast<double>(usage.ru_maxrss) / 1024);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
