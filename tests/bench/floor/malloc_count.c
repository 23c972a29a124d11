// Counts heap allocations of a process (LD_PRELOAD), on its main thread and
// on all threads, and writes "MAIN ALL" to $MALLOC_COUNT_FILE at exit, a
// quick one (_Exit, _exit) included. With $MALLOC_COUNT_MARK set to a path,
// the counts written are those at the moment that file is first opened for
// writing (a drive script's last shot, say): what the process does after it
// (its shutdown) is left out.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

static atomic_long count, mainCount;
static atomic_long markedCount = -1, markedMainCount = -1;
// 1 on the main thread, -1 on others, 0 not yet known.
static _Thread_local int onMain __attribute__((tls_model("initial-exec")));

static void counted(void)
{
    atomic_fetch_add_explicit(&count, 1, memory_order_relaxed);
    if (!onMain) onMain = syscall(SYS_gettid) == getpid() ? 1 : -1;
    if (onMain > 0) atomic_fetch_add_explicit(&mainCount, 1, memory_order_relaxed);
}

void* malloc(size_t n)
{
    counted();
    return __libc_malloc(n);
}

void* calloc(size_t n, size_t m)
{
    counted();
    return __libc_calloc(n, m);
}

void* realloc(void* p, size_t n)
{
    counted();
    return __libc_realloc(p, n);
}

int posix_memalign(void** out, size_t align, size_t n)
{
    counted();
    void* p = __libc_memalign(align, n);
    if (!p) return 12;
    *out = p;
    return 0;
}

void* aligned_alloc(size_t align, size_t n)
{
    counted();
    return __libc_memalign(align, n);
}

// The first opening of $MALLOC_COUNT_MARK: the counts so far are kept.
static void mark(const char* path)
{
    const char* marked = getenv("MALLOC_COUNT_MARK");
    if (!marked || !path || strcmp(path, marked) != 0 || atomic_load(&markedMainCount) >= 0) return;
    atomic_store(&markedCount, atomic_load(&count));
    atomic_store(&markedMainCount, atomic_load(&mainCount));
}

FILE* fopen(const char* path, const char* mode)
{
    static FILE* (*next)(const char*, const char*);
    if (!next) next = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen");
    mark(path);
    return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    static FILE* (*next)(const char*, const char*);
    if (!next) next = (FILE * (*)(const char*, const char*)) dlsym(RTLD_NEXT, "fopen64");
    mark(path);
    return next(path, mode);
}

__attribute__((destructor)) static void report(void)
{
    static atomic_int reported;
    if (atomic_exchange(&reported, 1)) return;
    const char* path = getenv("MALLOC_COUNT_FILE");
    if (!path) return;
    FILE* f = fopen(path, "w");
    if (!f) return;
    const long markedMain = atomic_load(&markedMainCount);
    if (markedMain >= 0)
        fprintf(f, "%ld %ld\n", markedMain, atomic_load(&markedCount));
    else
        fprintf(f, "%ld %ld\n", atomic_load(&mainCount), atomic_load(&count));
    fclose(f);
}

// A process that leaves with _Exit runs no destructors.
void _Exit(int code)
{
    report();
    syscall(SYS_exit_group, code);
    for (;;) {}
}

void _exit(int code) { _Exit(code); }
