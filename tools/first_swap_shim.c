/* Loaded into the game with LD_PRELOAD by tools/startup-time and tools/window-frames:
 * prints to stderr the milliseconds from the program's start (this library's loading) to
 * its first buffer swap with the peak resident memory then, and the peak at the exit. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <time.h>

static struct timespec started;

__attribute__((constructor)) static void note_start(void) {
    clock_gettime(CLOCK_MONOTONIC, &started);
}

__attribute__((destructor)) static void note_end(void) {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    fprintf(stderr, "peak RSS at exit %.1f MB\n", usage.ru_maxrss / 1024.0);
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = 0;
    static int swaps = 0;
    if (!real) {
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    }
    real(window);
    if (swaps++ == 0) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        fprintf(stderr, "first swap %.0f ms, peak RSS %.1f MB\n",
                (now.tv_sec - started.tv_sec) * 1e3 + (now.tv_nsec - started.tv_nsec) / 1e6,
                usage.ru_maxrss / 1024.0);
    }
}
