/*
 * Runs a child program whose standard input and output are both one end of a socketpair, and wraps
 * the other end, set non-blocking, in a CanalLinha. The child asks for SIGKILL when its parent
 * thread dies, and closes every descriptor above standard error before exec. The destructor closes
 * the channel first, polls for the child's exit for up to two seconds, and then kills and reaps
 * it.
 */
#include "ProcessoFilho.h"

#include "CanalLinha.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace opc {
namespace {

// How long a child whose input closed may take to end by itself before it is killed.
constexpr auto kPrazoSaida = std::chrono::seconds(2);

}  // namespace

std::string programaNode() {
    const char* node = std::getenv("STATION_NODE");
    // An empty STATION_NODE counts as unset.
    return (node != nullptr && *node != '\0') ? node : "node";
}

ProcessoFilho::ProcessoFilho(int pid, std::unique_ptr<CanalLinha> canal)
    : m_pid(pid), m_canal(std::move(canal)) {}

std::unique_ptr<ProcessoFilho> ProcessoFilho::iniciar(const std::string& programa,
                                                      const std::vector<std::string>& argumentos,
                                                      std::string* erro) {
    int par[2];
    // SOCK_CLOEXEC is set on both ends. The child's dup2 copies do not carry the flag, so after
    // exec only its standard input and output stay open on the socket.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) {
        *erro = std::string("socketpair: ") + std::strerror(errno);
        return nullptr;
    }
    // Everything the child needs is built before the fork: after it only system calls.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programa.c_str()));
    for (const auto& a : argumentos) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // Taken before the fork so that the child can tell whether its parent died before prctl took
    // effect.
    const pid_t pai = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        *erro = std::string("fork: ") + std::strerror(errno);
        close(par[0]);
        close(par[1]);
        return nullptr;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that ended between fork and prctl has already left the child reparented, and
        // the death signal would never come.
        if (getppid() != pai) {
            _exit(127);  // the parent is already gone
        }
        dup2(par[1], STDIN_FILENO);
        dup2(par[1], STDOUT_FILENO);
        // This also closes par[0] and par[1] in the child, once they have been duplicated.
        close_range(STDERR_FILENO + 1, ~0U, 0);  // none of the station's files
        execvp(argv[0], argv.data());
        // A failed exec is seen by the parent only as the channel closing.
        _exit(127);
    }
    close(par[1]);
    fcntl(par[0], F_SETFL, fcntl(par[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<ProcessoFilho>(
        new ProcessoFilho(pid, std::make_unique<CanalLinha>(par[0])));
}

void ProcessoFilho::matar() {
    kill(m_pid, SIGKILL);
}

ProcessoFilho::~ProcessoFilho() {
    // Closing our end first gives a child that reads its input to the end its end of file, so it
    // can exit by itself.
    m_canal.reset();
    const auto limite = std::chrono::steady_clock::now() + kPrazoSaida;
    // Polls every 20 ms. After matar, the child's exit shows up on an early poll; a waitpid error
    // also ends the loop.
    while (waitpid(m_pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= limite) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace opc
