#pragma once
// Telling files apart by what the system knows of them, not by their names: one file reached
// under two names, and a file left as it was since it was last looked at.
#include <sys/stat.h>

// Whether two looks at files saw the same file.
inline bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A file as one look saw it; an empty stamp saw none.
struct FileStamp {
    bool seen = false;
    struct stat look {};

    static FileStamp Of(const struct stat& st) { return {true, st}; }
    // The same file, of the same length, written and changed at the same moments: nothing was done
    // to it since. Its change time is the system's own, which no program can set back.
    bool Unchanged(const FileStamp& other) const
    {
        const auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return seen && other.seen && SameFile(look, other.look) && look.st_size == other.look.st_size &&
               same(look.st_mtim, other.look.st_mtim) && same(look.st_ctim, other.look.st_ctim);
    }
};
