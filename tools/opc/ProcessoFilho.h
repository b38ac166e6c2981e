#pragma once

#include <memory>
#include <string>
#include <vector>

namespace opc {

class CanalLinha;

// The Node.js program: the setting STATION_NODE, or "node" in PATH when unset.
std::string programaNode();

// A child program whose standard input and output are one end of a local socket pair, the
// other end a CanalLinha of ours; its standard error is ours. It never outlives us: it is
// killed when the thread that started it ends (PR_SET_PDEATHSIG), and a child that reads its
// input to the end sees our end close when we go. Destroying the object closes our end,
// gives the child a moment to end by itself, then kills it and reaps it.
class ProcessoFilho {
public:
    // Starts `programa` (searched in PATH) with `argumentos`; null with the reason in *erro.
    static std::unique_ptr<ProcessoFilho> iniciar(const std::string& programa,
                                                  const std::vector<std::string>& argumentos,
                                                  std::string* erro);
    ~ProcessoFilho();
    ProcessoFilho(const ProcessoFilho&) = delete;
    ProcessoFilho& operator=(const ProcessoFilho&) = delete;

    CanalLinha& canal() { return *m_canal; }
    int pid() const { return m_pid; }
    // Kills the child now, for one that stopped answering; the destructor then only reaps it.
    void matar();

private:
    ProcessoFilho(int pid, std::unique_ptr<CanalLinha> canal);

    int m_pid;
    std::unique_ptr<CanalLinha> m_canal;
};

}  // namespace opc
