// Loaded into the built program (LD_PRELOAD) to stand for a file system that
// cannot create files without a name: open with O_TMPFILE fails there as it
// fails on such a system, and the program must fall back on a named file.
// Defined here, open must not also be an inline wrapper of the headers.
#undef _FORTIFY_SOURCE
#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>

extern "C" int open(const char* Path, int Flags, ...)
{
    if ((Flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    // The mode is there only when the file may be created, and is passed on as given.
    mode_t Mode = 0;
    if ((Flags & O_CREAT) != 0) {
        va_list Rest;
        va_start(Rest, Flags);
        Mode = static_cast<mode_t>(va_arg(Rest, int));
        va_end(Rest);
    }
    using TOpen = int (*)(const char*, int, ...);
    return reinterpret_cast<TOpen>(::dlsym(RTLD_NEXT, "open"))(Path, Flags, Mode);
}

// The same call under its large-file name.
extern "C" int open64(const char* Path, int Flags, ...) __attribute__((alias("open")));
