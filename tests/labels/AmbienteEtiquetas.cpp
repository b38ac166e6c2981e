#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

// The label suites run with a temporary folder of their own (print files) and a fixed
// station name.
class AmbienteEtiquetas : public ::testing::Environment {
public:
    void SetUp() override {
        m_temporaria = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_temporaria->isValid());
        const QString pasta = m_temporaria->path();
        // The private CUPS daemon's user walks through it to its spool.
        QFile::setPermissions(pasta, QFile::permissions(pasta) | QFile::ExeGroup | QFile::ExeOther |
                                         QFile::ReadGroup | QFile::ReadOther);
        qputenv("TMPDIR", QFile::encodeName(pasta));
        qputenv("ClientName", "ESTACAO_TESTE");
    }
    void TearDown() override { m_temporaria.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_temporaria;
};

// GoogleTest's way for a suite to add its environment to a shared main.
[[maybe_unused]] ::testing::Environment* const g_ambiente =
    ::testing::AddGlobalTestEnvironment(new AmbienteEtiquetas);

}  // namespace
