// The program vexador-store: copies a company's store between a folder on this machine and a
// folder kept on a database server, all or nothing. The server's password is never asked
// here: it comes from the user's password file, as for the program itself.
#include "platform/btrieve/btrieve.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] =
    "Naudojimas:\n"
    "  vexador-store copy <iš aplanko> <į aplanką>\n"
    "      Nukopijuoja visus aplanko duomenų failus į kito aplanko tuščią saugyklą: iš šio\n"
    "      kompiuterio į serverį (aplanke yra vexador.server) arba atgal. Kopijuojama viskas\n"
    "      arba nieko: po nesėkmės paskirties aplankas lieka toks, koks buvo.\n"
    "  vexador-store --help\n"
    "      Šis aprašas.\n"
    "Serverio slaptažodis imamas iš naudotojo ~/.pgpass, niekada iš komandinės eilutės.\n";

struct Progress {
    bool live = false;  // a terminal: one line per file, brought up to date in place
};

void onProgress(const char* file, long done, long total, void* ctx) {
    const auto* p = static_cast<const Progress*>(ctx);
    if (p->live) {
        std::printf("\r  %s: %ld iš %ld įrašų", file, done, total);
        if (done >= total) std::printf("\n");
        std::fflush(stdout);
    } else if (done >= total) {
        std::printf("  %s: %ld įrašų\n", file, done);
    }
}

int copy(const char* from, const char* to) {
    Progress progress{::isatty(STDOUT_FILENO) == 1};
    std::printf("Kopijuojama iš %s į %s\n", from, to);
    char message[1024];
    const int status = vxbtrieve_copy_store(from, to, &onProgress, &progress, message, sizeof message);
    if (status != 0) {
        if (progress.live) std::printf("\n");
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", message);
        return 1;
    }
    std::printf("%s\n", message);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "copy") == 0) return copy(argv[2], argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "copy") == 0)
        std::fputs("Komandai copy reikia dviejų aplankų: iš kurio ir į kurį kopijuoti.\n", stderr);
    else if (argc >= 2)
        std::fprintf(stderr, "Nežinoma komanda: %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
}
