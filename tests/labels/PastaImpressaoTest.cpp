// The print folder: the user's own, private, and refused when anyone else could own it.
#include "labels/PastaImpressao.h"
#include "labels/U_EtiquetaZPL.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>
#include <functional>

using namespace labels;

namespace {

// A temporary folder of its own for each test, restored afterwards.
class PastaImpressaoTeste : public ::testing::Test {
protected:
    // TMPDIR is pointed at this test's own temporary folder so that PastaImpressao() builds its
    // folder there, as esperada() assumes. The earlier value is kept so TearDown can put it back
    // for later tests.
    void SetUp() override {
        m_tmpAnterior = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temporaria.path()));
    }
    void TearDown() override { qputenv("TMPDIR", m_tmpAnterior); }

    // The path expected is "ORVEX-" followed by the effective user id, directly inside the test's
    // temporary folder. For uid 1000 that is <tmp>/ORVEX-1000.
    QString esperada() const {
        return m_temporaria.filePath(QStringLiteral("ORVEX-") + QString::number(::geteuid()));
    }
    // lstat rather than stat, so a symbolic link is described itself and not the folder it points
    // to. A failed call is reported with the path, and the zeroed struct is returned.
    static struct stat estado(const QString& caminho) {
        struct stat info {};
        EXPECT_EQ(::lstat(QFile::encodeName(caminho).constData(), &info), 0)
            << caminho.toStdString();
        return info;
    }

    QTemporaryDir m_temporaria;
    QByteArray m_tmpAnterior;
};

TEST_F(PastaImpressaoTeste, CreatedPrivateAndOwnedByTheUser) {
    EXPECT_EQ(PastaImpressao(), esperada());
    const struct stat info = estado(esperada());
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the permission bits are compared: owner read, write and search, nothing for group or
    // others, and no setuid, setgid or sticky bit.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
    // Once more: the same folder.
    EXPECT_EQ(PastaImpressao(), esperada());
}

// An existing folder of the user's own with mode 0777 is not refused. It is narrowed to 0700 and
// then returned.
TEST_F(PastaImpressaoTeste, AnOwnFolderOpenToOthersIsMadePrivate) {
    ASSERT_TRUE(QDir().mkpath(esperada()));
    ASSERT_EQ(::chmod(QFile::encodeName(esperada()).constData(), 0777), 0);
    EXPECT_EQ(PastaImpressao(), esperada());
    EXPECT_EQ(estado(esperada()).st_mode & 07777, 0700u);
}

TEST_F(PastaImpressaoTeste, AFolderThatIsNotPlainlyTheUsersIsRefused) {
    const QString alvo = m_temporaria.filePath(QStringLiteral("alvo"));
    // Each case puts one kind of path that is not plainly the user's at the expected place. Only
    // the last one needs root, which the loop checks.
    const struct {
        const char* nome;
        std::function<bool()> preparar;
        bool soComoRoot;
    } casos[] = {
        {"a link to another folder",
         [&] { return QDir().mkpath(alvo) && QFile::link(alvo, esperada()); }, false},
        {"a file",
         [&] {
             QFile arquivo(esperada());
             return arquivo.open(QIODevice::WriteOnly);
         },
         false},
        {"another user's folder",
         [&] {
             // The folder is handed to another user and group id, so it exists but is no longer
             // owned by the effective user.
             return QDir().mkpath(esperada()) &&
                    ::chown(QFile::encodeName(esperada()).constData(), 65534, 65534) == 0;
         },
         true},
    };
    for (const auto& caso : casos) {
        if (caso.soComoRoot && ::geteuid() != 0) {
            continue;  // only root can give a folder away
        }
        ASSERT_TRUE(caso.preparar()) << caso.nome;
        EXPECT_THROW(PastaImpressao(), ErroEtiqueta) << caso.nome;
        // Both removals run because a case may leave a file, a link or a folder. QFile::remove
        // deletes a file or the link itself, and removeRecursively deletes a folder, so the next
        // case starts from nothing.
        QFile::remove(esperada());
        QDir(esperada()).removeRecursively();
    }
    // The link case must not have led PastaImpressao to create anything inside the folder the link
    // points to.
    EXPECT_TRUE(QDir(alvo).isEmpty());
}

}  // namespace
