/*
 * Looks a function up by name, first among the symbols the program already sees and then in the
 * library file, which it opens or, with aLoad false, only finds if loaded.
 */
#include "support/BtrieveEntry.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace vxtest {

void* btrieveEntry(const char* aName, bool aLoad)
{
    // This does not see a library that was opened with RTLD_LOCAL, hence the lookup through a
    // handle below.
    if (void* p = dlsym(RTLD_DEFAULT, aName))
        return p;
    std::string path;
    // An empty variable counts as unset; a directory gets the library's file name added.
    if (const char* env = std::getenv("VEXADOR_BTRIEVE_LIB"); env && *env) {
        struct stat st{};
        path = env;
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode))
            path += "/libvxbtrieve.so";
    } else {
        path = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libvxbtrieve.so").string();
    }
    // Never closed: the entry stays good whoever else loaded the library.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (aLoad ? 0 : RTLD_NOLOAD));
    if (!library)
        throw std::logic_error(aLoad ? "the record manager cannot be loaded from " + path
                                     : std::string("the record manager is not loaded yet"));
    void* p = dlsym(library, aName);
    if (!p)
        throw std::logic_error(std::string("the record manager has no entry ") + aName);
    return p;
}

}  // namespace vxtest
