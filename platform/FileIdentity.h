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
    // The same file, whatever was done to it since.
    bool SameFileAs(const FileStamp& other) const { return seen && other.seen && SameFile(look, other.look); }
    // The same file, of the same length and last written at the same moment: not written since
    // (short of someone setting its time back).
    bool Unchanged(const FileStamp& other) const
    {
        return SameFileAs(other) && look.st_size == other.look.st_size &&
               look.st_mtim.tv_sec == other.look.st_mtim.tv_sec && look.st_mtim.tv_nsec == other.look.st_mtim.tv_nsec;
    }
};
