// Box numbering against the ERP stand-in.
#include "EtiquetasComBanco.h"
#include "host/BancoDados.h"
#include "labels/NumeroCaixa.h"

using labels::FormatarComPicture;
using labels::GerarNumeroCaixa;

namespace {

using NumeroCaixa = EtiquetasComBanco;

TEST_F(NumeroCaixa, FactoryCodeFollowsTheFormattedSequenceValue) {
    const struct {
        const char* picture;  // null = no picture
        int imprimeEmpresa;
        const char* codigoFabrica;
        const char* pictureEsperada;
        const char* sufixo;
    } casos[] = {
        {nullptr, 1, "12", "00000000", "012"},
        {nullptr, 0, "12", "00000000", ""},
        {"CX000000", 1, "12", "CX000000", "012"},
        {nullptr, 1, "7", "00000000", "007"},
    };
    for (const auto& c : casos) {
        executar(QStringLiteral(
                     "UPDATE orvex_pcp.parametro_numero_etiqueta SET formato_numero_caixa = :1, "
                     "imprime_empresa = :2 WHERE codigo_empresa = 1"),
                 {c.picture ? engine::Variant(QLatin1String(c.picture)) : engine::Variant::null(),
                  c.imprimeEmpresa});
        executar(QStringLiteral("UPDATE orvex_pcp.linha_producao SET codigo_fabrica = :1 "
                                "WHERE id_linha_producao = 10"),
                 {QString::fromLatin1(c.codigoFabrica)});
        // The expected number is built from the value proximoNumeroCaixa returns, formatted with
        // the same picture the generator should use.
        const qint64 n = proximoNumeroCaixa();
        QString codigoFabrica = QStringLiteral("antes");
        EXPECT_EQ(
            GerarNumeroCaixa(host::kBancoDados, 10, codigoFabrica),
            FormatarComPicture(n, QLatin1String(c.pictureEsperada)) + QLatin1String(c.sufixo));
        // The factory code read from the line is handed back through the out-parameter, replacing
        // antes.
        EXPECT_EQ(codigoFabrica, QLatin1String(c.codigoFabrica));
    }
}

TEST_F(NumeroCaixa, CompanyWithoutNumberingUsesTheDefaultPictureAndNoSuffix) {
    // With the company's numbering row deleted, the default picture applies and no suffix is
    // added.
    executar(QStringLiteral("DELETE orvex_pcp.parametro_numero_etiqueta WHERE codigo_empresa = 1"));
    const qint64 n = proximoNumeroCaixa();
    QString codigoFabrica;
    EXPECT_EQ(GerarNumeroCaixa(host::kBancoDados, 10, codigoFabrica),
              FormatarComPicture(n, QStringLiteral("00000000")));
}

TEST_F(NumeroCaixa, AnyFailureGivesAnEmptyNumber) {
    // A factory code that is not a number, or none, while the company prints it.
    for (const engine::Variant& codigo :
         {engine::Variant(QStringLiteral("AB")), engine::Variant::null()}) {
        executar(QStringLiteral("UPDATE orvex_pcp.linha_producao SET codigo_fabrica = :1 "
                                "WHERE id_linha_producao = 10"),
                 {codigo});
        QString codigoFabrica;
        // A factory code that is not a number, or is null while the company prints it, yields an
        // empty number rather than an exception.
        EXPECT_EQ(GerarNumeroCaixa(host::kBancoDados, 10, codigoFabrica), QString());
    }
    // A database name nobody registered: every statement fails.
    QString codigoFabrica = QStringLiteral("12");
    // Under an unknown database name the result is empty, and the out-parameter keeps the value it
    // came in with.
    EXPECT_EQ(GerarNumeroCaixa(QStringLiteral("outro_banco"), 10, codigoFabrica), QString());
    EXPECT_EQ(codigoFabrica, QStringLiteral("12"));  // kept when its read failed
}

}  // namespace
