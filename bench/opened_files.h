// Which files under a folder a piece of work opens, seen through inotify, so that a parse
// baseline reads exactly the files the load it stands beside reads.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace curbside {

template <class Work>
std::set<std::filesystem::path> files_opened_during(const std::filesystem::path& root,
                                                    Work&& work) {
    namespace fs = std::filesystem;
    std::set<fs::path> out;
    int fd = inotify_init1(IN_NONBLOCK);
    if (fd < 0) {
        work();
        return out;
    }
    std::map<int, fs::path> dirs;
    auto watch = [&](const fs::path& dir) {
        int wd = inotify_add_watch(fd, dir.c_str(), IN_OPEN);
        if (wd >= 0) {
            dirs[wd] = dir;
        }
    };
    watch(root);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) {
            watch(entry.path());
        }
    }
    work();
    alignas(inotify_event) char buffer[1 << 16];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        for (char* at = buffer; at < buffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(at);
            if (e->len > 0 && !(e->mask & IN_ISDIR)) {
                out.insert(dirs[e->wd] / e->name);
            }
            at += sizeof(inotify_event) + e->len;
        }
    }
    close(fd);
    return out;
}

}  // namespace curbside
