// Stands in for a started program: writes its arguments, each followed by
// a NUL byte, to the file named by VELMORA_ARGV_OUT (through a temporary
// file renamed into place, so a reader never sees half of it).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* out = std::getenv("VELMORA_ARGV_OUT");
    if (!out)
        return 2;
    const std::string temp = std::string(out) + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return 2;
    for (int i = 1; i < argc; ++i) {
        std::fputs(argv[i], f);
        std::fputc('\0', f);
    }
    std::fclose(f);
    return std::rename(temp.c_str(), out) == 0 ? 0 : 2;
}
