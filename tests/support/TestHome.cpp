// Linked into every test program by keltra_add_test: before main runs, the program gets a home
// of its own for what the editor keeps between runs (the user's data, settings, state and cache
// folders), a new empty folder removed at exit. Test programs run side by side and may leave a
// job's journal behind on purpose; none may find another's, nor anything of the user's.
// Programs the tests start (keltra-cli, keltra-sim, the editor) inherit it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int removeEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return ::remove(path);
}

class TestHome
{
public:
    TestHome()
    {
        const char *temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp ? temp : "/tmp") + "/keltra-test-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        folder = pattern;
        for (const char *variable :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            const std::string path = folder + "/" + variable;
            ::mkdir(path.c_str(), 0700);
            ::setenv(variable, path.c_str(), 1);
        }
    }
    ~TestHome()
    {
        // Children of a program killed on purpose may still hold files in it; whatever is
        // left goes with the next clean of the temporary folder.
        if (!folder.empty())
            ::nftw(folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

private:
    std::string folder;
};

const TestHome home;

} // namespace
