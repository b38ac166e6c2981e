// The last label printed: what a printer port took whole, and never a label it refused.
#include "labels/U_EtiquetaZPL.h"
#include "labels/UltimaEtiqueta.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

using namespace labels;

namespace {

TEST(UltimaEtiqueta, IsWhatAPortTookWhole) {
    QTemporaryDir pasta;
    const QString porta = QDir(pasta.path()).filePath(QStringLiteral("porta"));
    EnviarImpressora(QStringLiteral("^XA^FO1,1^FDPeças^FS^XZ"), porta);
    std::optional<EtiquetaImpressa> ultima = UltimaEtiquetaImpressa();
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->dados, QStringLiteral("^XA^FO1,1^FDPeças^FS^XZ\r\n").toUtf8());
    EXPECT_EQ(ultima->porta, porta);
    EXPECT_TRUE(ultima->quando.isValid());

    // A device that is not there takes nothing: the last label stays the one printed.
    EXPECT_THROW(EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("/dev/nao-existe-zpl")),
                 ErroEtiqueta);
    ultima = UltimaEtiquetaImpressa();
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->porta, porta);
}

}  // namespace
