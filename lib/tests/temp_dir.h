// A scratch folder per test, removed with everything in it afterwards.
#ifndef LEXON_TESTS_TEMP_DIR_H
#define LEXON_TESTS_TEMP_DIR_H

#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <stdexcept>
#include <string>

class TempDir
{
public:
    TempDir()
    {
        GError *error = nullptr;
        // g_dir_make_tmp replaces the X's with unique characters and creates the folder. On
        // failure it returns null and sets error, whose message is copied before the error is
        // freed and thrown.
        char *dir = g_dir_make_tmp("dictdata-XXXXXX", &error);
        if (dir == nullptr) {
            std::string message = error->message;
            g_error_free(error);
            throw std::runtime_error(message);
        }
        path_ = dir;
        g_free(dir);
    }
    ~TempDir()
    {
        // The folder and everything in it are removed in one shell command. A failure only warns,
        // since the destructor does not throw.
        const std::string command = "rm -rf '" + path_ + "'";
        if (std::system(command.c_str()) != 0)
            g_warning("could not remove %s", path_.c_str());
    }
    // Copying is barred because every copy would remove the same folder.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // Writes the bytes unchanged, in binary mode, to name inside the folder and returns the full
    // path. A failed open or write throws.
    std::string write(const std::string &name, const std::string &bytes) const
    {
        const std::string file = path_ + "/" + name;
        std::ofstream out(file, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + file);
        return file;
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

#endif
