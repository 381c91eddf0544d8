#include "tests/platform/paths/filemodes.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Record {
    std::string path;
    unsigned mode;
    bool created;
};

std::atomic<bool> g_recording{false};
mode_t g_umask = 022;
std::mutex g_lock;
std::vector<Record>& records()
{
    static std::vector<Record> r;
    return r;
}

using OpenFn = int (*)(const char*, int, ...);
using OpenAtFn = int (*)(int, const char*, int, ...);
using ChmodFn = int (*)(const char*, mode_t);
using FchmodFn = int (*)(int, mode_t);
using FchmodatFn = int (*)(int, const char*, mode_t, int);

bool creates(int flags)
{
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE;
}

std::string fdPath(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// The path of `name` as seen from the folder `dirfd`.
std::string fullPath(int dirfd, const char* name)
{
    if (name[0] == '/' || dirfd == AT_FDCWD)
        return name;
    return fdPath(dirfd) + "/" + name;
}

void add(std::string path, unsigned mode, bool created)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    records().push_back({std::move(path), mode & 07777, created});
}

// Notes a creation before it happens: only when the file is not there yet (O_CREAT on an
// existing file creates nothing) or an unnamed temporary file is made.
void noteOpen(int dirfd, const char* name, int flags, mode_t mode)
{
    if (!g_recording.load() || !creates(flags) || name == nullptr)
        return;
    const bool unnamed = (flags & __O_TMPFILE) == __O_TMPFILE;
    struct stat st {};
    if (!unnamed && fstatat(dirfd, name, &st, 0) == 0)
        return;
    add(fullPath(dirfd, name), unsigned(mode & ~g_umask), true);
}

mode_t modeArgument(int flags, va_list ap)
{
    return creates(flags) ? mode_t(va_arg(ap, int)) : 0;
}

template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

// Interposed on the C library's entry points: the program's own definitions come first for the
// shared libraries it loads. Each forwards to the C library after noting what it does.
extern "C" {

int open(const char* path, int flags, ...)
{
    static const auto real = next<OpenFn>("open");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    noteOpen(AT_FDCWD, path, flags, mode);
    return real(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    static const auto real = next<OpenFn>("open64");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    noteOpen(AT_FDCWD, path, flags, mode);
    return real(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    static const auto real = next<OpenAtFn>("openat");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    noteOpen(dirfd, path, flags, mode);
    return real(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    static const auto real = next<OpenAtFn>("openat64");
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArgument(flags, ap);
    va_end(ap);
    noteOpen(dirfd, path, flags, mode);
    return real(dirfd, path, flags, mode);
}

int chmod(const char* path, mode_t mode)
{
    static const auto real = next<ChmodFn>("chmod");
    if (g_recording.load())
        add(path, mode, false);
    return real(path, mode);
}

int fchmod(int fd, mode_t mode)
{
    static const auto real = next<FchmodFn>("fchmod");
    if (g_recording.load())
        add(fdPath(fd), mode, false);
    return real(fd, mode);
}

int fchmodat(int dirfd, const char* path, mode_t mode, int flags)
{
    static const auto real = next<FchmodatFn>("fchmodat");
    if (g_recording.load())
        add(fullPath(dirfd, path), mode, false);
    return real(dirfd, path, mode, flags);
}

} // extern "C"

namespace zorv::test {

unsigned fileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xFFFFu;
}

FileModeRecorder::FileModeRecorder()
{
    g_umask = ::umask(022);
    ::umask(g_umask);
    const std::lock_guard<std::mutex> guard(g_lock);
    records().clear();
    g_recording.store(true);
}

FileModeRecorder::~FileModeRecorder()
{
    g_recording.store(false);
}

std::vector<FileModeEvent> FileModeRecorder::events() const
{
    const std::lock_guard<std::mutex> guard(g_lock);
    std::vector<FileModeEvent> out;
    for (const Record& r : records())
        out.push_back({QFile::decodeName(r.path.c_str()), r.mode, r.created});
    return out;
}

std::vector<FileModeEvent> FileModeRecorder::created() const
{
    std::vector<FileModeEvent> out;
    for (const FileModeEvent& e : events())
        if (e.created)
            out.push_back(e);
    return out;
}

QStringList FileModeRecorder::openToOthers(const QString& folder) const
{
    const QString root = QDir::cleanPath(folder) + QLatin1Char('/');
    QStringList out;
    for (const FileModeEvent& e : events())
        if ((QDir::cleanPath(e.path) + QLatin1Char('/')).startsWith(root) && (e.mode & 077) != 0)
            out << QStringLiteral("%1 %2").arg(e.path).arg(e.mode, 4, 8, QLatin1Char('0'));
    return out;
}

} // namespace zorv::test
