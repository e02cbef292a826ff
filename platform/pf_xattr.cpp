/*
 * Stores and reads one extended attribute of a path through the l-variants of the system calls.
 * Both directions build the key with the same prefix helper, so what one writes the other finds.
 * The setter sorts errno into refusals and failures, while the reader gives just true or false.
 */
#include "platform/pf_xattr.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <vector>

namespace {

std::string userName(const std::string &name) { return "user." + name; }

}  // namespace

PfXattrResult pfSetUserXattr(const char *path, const std::string &name, const void *value, size_t size) {
    if (!path || !*path || name.empty() || (size > 0 && !value)) return PfXattrResult::Failed;
    if (lsetxattr(path, userName(name).c_str(), value, size, 0) == 0) return PfXattrResult::Ok;
    switch (errno) {
    case ENOTSUP:
#if EOPNOTSUPP != ENOTSUP
    case EOPNOTSUPP:
#endif
    case EPERM:
    case E2BIG:
    case ERANGE:
    case ENOSPC:
    case EDQUOT:
        return PfXattrResult::Refused;
    default:
        return PfXattrResult::Failed;
    }
}

bool pfGetUserXattr(const char *path, const std::string &name, std::string *value) {
    if (!path || !*path || !value) return false;
    const std::string full = userName(name);
    // The size may grow between the two calls; ERANGE then repeats both.
    for (int attempt = 0; attempt < 4; ++attempt) {
        ssize_t size = lgetxattr(path, full.c_str(), nullptr, 0);
        if (size < 0) return false;
        // The spare byte keeps the buffer non-empty, since size 0 asks for the length.
        std::vector<char> buffer(static_cast<size_t>(size) + 1);
        ssize_t got = lgetxattr(path, full.c_str(), buffer.data(), buffer.size());
        if (got >= 0) {
            value->assign(buffer.data(), static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;  // grown in between: ask again
    }
    return false;
}
