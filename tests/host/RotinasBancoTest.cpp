/*
 * Checks the host's database routines against a test database prepared by BancoHost, plus the hex
 * decoder, which needs no database. SetUp adds two companies, 1 with a SIF and 2 without. The
 * helpers write logos, switch the session's current company through PKG_ORVEX.SET_EMPRESA, and
 * read the clausula_in scratch table back. Several tests clear the database handle, either to
 * prove a routine answers before issuing any statement or to prove that a failing statement
 * reaches the caller.
 */
#include "host/RotinasBanco.h"
#include "BancoTeste.h"
#include "engine/Errors.h"
#include "host/BancoDados.h"
#include "support/Excecao.h"

#include <QBuffer>
#include <QDate>
#include <QImage>

using engine::Variant;

using namespace erpdb::teste;

namespace {

class RotinasBanco : public BancoHost {
protected:
    // Company 1 has a SIF and company 2 has none; the lookup tests rely on that difference.
    void SetUp() override {
        BancoHost::SetUp();
        executar(
            QStringLiteral("insert into orvex_fis.empresa (codigo_empresa, razao_social, sif) "
                           "values (1, 'Frigorífico Boa Carne Ltda', '1234')"));
        executar(
            QStringLiteral("insert into orvex_fis.empresa (codigo_empresa, razao_social) "
                           "values (2, 'Cooperativa Sul')"));
    }

    // The logo is bound as a parameter, so arbitrary bytes, including ones that are no image,
    // reach the column unchanged.
    void gravarLogotipo(int empresa, const QByteArray& bytes) {
        engine::Query query(host::kBancoDados);
        query.setSql(QStringLiteral(
            "update orvex_fis.empresa set logotipo = :logo where codigo_empresa = :empresa"));
        query.ParamByName(QStringLiteral("logo")).setValue(Variant(bytes));
        query.ParamByName(QStringLiteral("empresa")).setAsInteger(empresa);
        query.ExecSQL();
    }
    void tornarAtual(int empresa) {
        // The current company lives in the database session, so LogotipoEmpresa and EmpresaAtual
        // read whatever this call set.
        executar(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(%1); END;").arg(empresa));
    }
    // The values of the scratch list under a key, as "column:value" texts.
    QStringList clausulaIn(int chave) {
        engine::Query query(host::kBancoDados);
        query.setSql(QStringLiteral(
            "select numero, data, caracter from orvex.clausula_in where chave = :chave"));
        query.ParamByName(QStringLiteral("chave")).setAsInteger(chave);
        query.Open();
        QStringList valores;
        // Each inserted value lands in only one column, so reading the three columns and skipping
        // nulls yields one entry per row.
        for (; !query.Eof(); query.Next()) {
            for (const QString& coluna :
                 {QStringLiteral("NUMERO"), QStringLiteral("DATA"), QStringLiteral("CARACTER")}) {
                const engine::Field campo = query.FieldByName(coluna);
                if (!campo.isNull()) {
                    valores << coluna + QLatin1Char(':') + campo.asString();
                }
            }
        }
        return valores;
    }
};

TEST_F(RotinasBanco, NomeEmpresaDoesNotAskTheDatabaseForZeroOrLess) {
    dataBase().setHandle(nullptr);  // any query would fail now
    // Zero and negative codes are answered without a query; with the handle cleared, any query
    // would have thrown instead.
    EXPECT_EQ(host::NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(host::NomeEmpresa(-3), QStringLiteral("<Todas>"));
}

TEST_F(RotinasBanco, NomeEmpresaIsTheLegalNameInUpperCase) {
    // Uppercasing keeps the accent: Frigorífico becomes FRIGORÍFICO. The unknown code 99 gives an
    // empty string, not an error.
    EXPECT_EQ(host::NomeEmpresa(1), QStringLiteral("FRIGORÍFICO BOA CARNE LTDA"));
    EXPECT_EQ(host::NomeEmpresa(99), QString());
}

TEST_F(RotinasBanco, LogotipoEmpresaIsTheCurrentCompanysImageOrNone) {
    // A tiny RGB32 image stored as PNG. Its size and one pixel colour are checked after decoding,
    // and PNG, being lossless, returns them exactly.
    QImage imagem(8, 5, QImage::Format_RGB32);
    imagem.fill(Qt::darkRed);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(imagem.save(&buffer, "PNG"));
    gravarLogotipo(1, png);
    gravarLogotipo(2, QByteArrayLiteral("not an image"));

    tornarAtual(1);
    const auto logotipo = host::LogotipoEmpresa();
    ASSERT_TRUE(logotipo.has_value());
    EXPECT_EQ(logotipo->size(), QSize(8, 5));
    EXPECT_EQ(logotipo->pixelColor(3, 3), QColor(Qt::darkRed));

    tornarAtual(2);  // bytes that are no image
    EXPECT_FALSE(host::LogotipoEmpresa().has_value());
    // Company 3 does not exist yet, so there is no row; inserting it next gives a row whose logo
    // is null.
    tornarAtual(3);  // no such company
    EXPECT_FALSE(host::LogotipoEmpresa().has_value());
    executar(
        QStringLiteral("insert into orvex_fis.empresa (codigo_empresa, razao_social) "
                       "values (3, 'Sem Logo')"));
    EXPECT_FALSE(host::LogotipoEmpresa().has_value());  // null logo
    dataBase().setHandle(nullptr);                      // a failing query gives none too
    EXPECT_FALSE(host::LogotipoEmpresa().has_value());
}

TEST_F(RotinasBanco, UsuarioBancoIsTheSessionsUser) {
    // The user the test database session logs in as.
    EXPECT_EQ(host::UsuarioBanco(), QStringLiteral("ORVEX_TESTE"));
}

TEST_F(RotinasBanco, BuscarValorReadsOneValueOrNull) {
    // The arguments are the table, the column read, the key column, an extra condition and the key
    // value.
    const Variant sif =
        host::BuscarValor("ORVEX_FIS.EMPRESA", "SIF", "CODIGO_EMPRESA", "", Variant(1));
    EXPECT_EQ(sif.toText(), QStringLiteral("1234"));

    // A float key is compared through its text, as the server converts it.
    EXPECT_EQ(
        host::BuscarValor("ORVEX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", Variant(2.0))
            .toText(),
        QStringLiteral("Cooperativa Sul"));

    // A key without a row, and a null column, are both Null; existence test by the key.
    EXPECT_TRUE(
        host::BuscarValor("ORVEX_FIS.EMPRESA", "SIF", "CODIGO_EMPRESA", "", Variant(7)).isNull());
    // Company 2 exists but has no SIF, so a found row with a null column and a missing row (7)
    // both give Null. Reading the key column itself tells the two apart.
    EXPECT_TRUE(
        host::BuscarValor("ORVEX_FIS.EMPRESA", "SIF", "CODIGO_EMPRESA", "", Variant(2)).isNull());
    // The key "2", given as text, still matches the numeric column.
    EXPECT_FALSE(host::BuscarValor("ORVEX_FIS.EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA", "",
                                   Variant(QStringLiteral("2")))
                     .isNull());
}

TEST_F(RotinasBanco, BuscarValorAddsTheConditionOnItsOwnLine) {
    EXPECT_FALSE(host::BuscarValor("ORVEX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA",
                                   "SIF IS NOT NULL", Variant(1))
                     .isNull());
    // The condition narrows the row: company 2 has no SIF, so the same lookup that found company 1
    // gives Null.
    EXPECT_TRUE(host::BuscarValor("ORVEX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA",
                                  "SIF IS NOT NULL", Variant(2))
                    .isNull());
    // An OR inside the condition stays inside its parentheses.
    EXPECT_TRUE(host::BuscarValor("ORVEX_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA",
                                  "SIF = '0' OR 1 = 1", Variant(7))
                    .isNull());
}

TEST_F(RotinasBanco, BuscarValorKeepsTheKeyOutsideTheStatement) {
    // Text that would change the statement, were it written into it, is only a key value (of a
    // text column: a server, as Oracle, refuses a text that is no number for a number column).
    const Variant chave(QStringLiteral("x' OR '1' = '1"));
    // The quoted text is compared as a whole against RAZAO_SOCIAL and matches no company. Spliced
    // into the statement, its OR would have matched every row.
    EXPECT_TRUE(host::BuscarValor("ORVEX_FIS.EMPRESA", "CODIGO_EMPRESA", "RAZAO_SOCIAL", "", chave)
                    .isNull());
}

TEST_F(RotinasBanco, BuscarValorLetsADatabaseErrorThrough) {
    // A missing table is an error, not a Null answer.
    EXPECT_THROW(host::BuscarValor("ORVEX_FIS.NAO_EXISTE", "X", "Y", "", Variant(1)),
                 engine::Error);
}

TEST_F(RotinasBanco, EmpresaAtualIsTheSessionsCompany) {
    tornarAtual(2);
    const Variant empresa = host::EmpresaAtual();
    // The company comes back as an Integer variant, not a float.
    EXPECT_EQ(empresa.type(), Variant::Type::Integer);
    EXPECT_EQ(empresa.toInteger(), 2);
}

TEST_F(RotinasBanco, ProximoSequencialGivesTheNextValueOfATrimmedName) {
    // Spaces around the name are trimmed and case does not matter. Both spellings draw from the
    // same sequence, so the second call gives the first value plus one.
    const double primeiro =
        host::ProximoSequencial(QStringLiteral("  ORVEX_PCP.SQ_NUMERO_CAIXA  "));
    const double segundo = host::ProximoSequencial(QStringLiteral("orvex_pcp.sq_numero_caixa"));
    EXPECT_EQ(segundo, primeiro + 1);
}

TEST_F(RotinasBanco, ProximoSequencialSaysNotExistOnlyForAMissingSequence) {
    struct Caso {
        QString nome;
        QString mensagem;
    };
    // The name in the message is trimmed, so an all-blank name leaves two spaces between Sequence
    // and não.
    const Caso casos[] = {
        {QStringLiteral(" ORVEX_PCP.SQ_NAO_EXISTE "),
         QStringLiteral("Sequence ORVEX_PCP.SQ_NAO_EXISTE não existe!")},
        {QStringLiteral("SQ_SEM_ESQUEMA"), QStringLiteral("Sequence SQ_SEM_ESQUEMA não existe!")},
        // Text that is not a sequence name never reaches the database.
        {QStringLiteral("DUAL; DELETE ORVEX_FIS.EMPRESA"),
         QStringLiteral("Sequence DUAL; DELETE ORVEX_FIS.EMPRESA não existe!")},
        {QStringLiteral("   "), QStringLiteral("Sequence  não existe!")},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(mensagemDaExcecao([&] { host::ProximoSequencial(caso.nome); }), caso.mensagem)
            << caso.nome.toStdString();
    }
    // Both companies are still there, so the statement-like name ran nothing.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex_fis.empresa")).toInteger(), 2);

    // Any other failure keeps its own message.
    dataBase().setHandle(nullptr);
    // With no connection, the failure is reported with its own message and is not taken for a
    // missing sequence.
    const QString semConexao = mensagemDaExcecao(
        [] { host::ProximoSequencial(QStringLiteral("ORVEX_PCP.SQ_NUMERO_CAIXA")); });
    EXPECT_FALSE(semConexao.isEmpty());
    EXPECT_FALSE(semConexao.contains(QStringLiteral("não existe"))) << semConexao.toStdString();
}

TEST_F(RotinasBanco, ClausulaInKeepsEachKindOfValueInItsColumn) {
    const QDate dia(2026, 12, 15);
    // Key 9 gets an integer, a float, a date and a text; key 8 gets one integer, to show that
    // clearing works per key.
    host::InserirClausulaIn(9, Variant(42));
    host::InserirClausulaIn(9, Variant(1234.5));
    host::InserirClausulaIn(9, Variant::dateTime(QDateTime(dia, QTime(0, 0))));
    host::InserirClausulaIn(9, Variant(QStringLiteral("ABC")));
    host::InserirClausulaIn(8, Variant(7));

    // The expected list follows insertion order: floats read back as text with a decimal comma,
    // and dates as day/month/year.
    EXPECT_EQ(clausulaIn(9),
              (QStringList{QStringLiteral("NUMERO:42"), QStringLiteral("NUMERO:1234,5"),
                           QStringLiteral("DATA:15/12/2026"), QStringLiteral("CARACTER:ABC")}));
    // The stored number and date are the values themselves, not texts.
    EXPECT_EQ(valor(QStringLiteral("select sum(numero) from orvex.clausula_in where chave = 9"))
                  .toFloat(),
              1276.5);
    // The sum above is 42 + 1234.5 = 1276.5. Only the date row has a DATA value, and it was stored
    // at midnight, so exactly one row equals its own truncation.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from orvex.clausula_in where chave = 9 and "
                                   "data = TRUNC(data)"))
                  .toInteger(),
              1);

    host::LimparClausulaIn(9);
    EXPECT_TRUE(clausulaIn(9).isEmpty());
    // Clearing key 9 leaves key 8's value in place.
    EXPECT_EQ(clausulaIn(8), QStringList{QStringLiteral("NUMERO:7")});
}

TEST_F(RotinasBanco, InserirClausulaInRefusesOtherKindsBeforeTheDatabase) {
    dataBase().setHandle(nullptr);  // the refusal comes before any statement
    // An unset variant, a null, a boolean and a byte array are all refused with the same message.
    const Variant invalidos[] = {Variant(), Variant::null(), Variant(true),
                                 Variant(QByteArrayLiteral("\x01\x02"))};
    for (const Variant& valorInvalido : invalidos) {
        EXPECT_EQ(mensagemDaExcecao([&] { host::InserirClausulaIn(9, valorInvalido); }),
                  QStringLiteral("Tipo de dado inválido!"))
            << Variant::typeName(valorInvalido.type()).toStdString();
    }
}

TEST_F(RotinasBanco, RegistrarUsoLayoutStampsTheLayoutOnTheNamedDatabase) {
    executar(QStringLiteral(
        "insert into orvex_ven.layout_exp (id_layout_exp, descricao) values (10, 'Caixa')"));
    executar(QStringLiteral(
        "insert into orvex_ven.layout_exp (id_layout_exp, descricao) values (11, 'Outra')"));
    // Freezing the server clock makes the stamp predictable: 4 March 2026 05:06:07 reads back as
    // 04/03/2026 05:06:07.
    engine::ServerClock::freeze(conexao(),
                                engine::toDayCount(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))));
    engine::Database bancoEtiqueta(QStringLiteral("Etiqueta_Thread_1"));
    // A Database named Etiqueta_Thread_1 on the same connection; RegistrarUsoLayout finds its
    // target by this name.
    bancoEtiqueta.setHandle(&conexao());

    host::RegistrarUsoLayout(QStringLiteral("Etiqueta_Thread_1"), 10);

    EXPECT_EQ(
        valor(QStringLiteral(
                  "select data_utilizacao from orvex_ven.layout_exp where id_layout_exp = 10"))
            .toText(),
        QStringLiteral("04/03/2026 05:06:07"));
    // Layout 11 is left unstamped, so the update touches only the given id.
    EXPECT_TRUE(
        valor(QStringLiteral(
                  "select data_utilizacao from orvex_ven.layout_exp where id_layout_exp = 11"))
            .isNull());
    // A name with no Database behind it throws.
    EXPECT_THROW(host::RegistrarUsoLayout(QStringLiteral("Banco_Desconhecido"), 10), engine::Error);
}

TEST(HexParaTexto, DecodesUtf16LittleEndianPairs) {
    struct Caso {
        QByteArray hexadecimal;
        QString texto;
    };
    // Each group of four hex digits is one UTF-16 code unit, low byte first, so 4100 is A.
    // Decoding stops at the first incomplete group or non-hex character: a space ends it, so 3d D8
    // gives nothing. A surrogate pair is passed through as its two units.
    const Caso casos[] = {
        {QByteArray(), QString()},
        {QByteArrayLiteral("410042004300"), QStringLiteral("ABC")},
        {QByteArrayLiteral("e900C700"), QStringLiteral("éÇ")},     // both cases of digit
        {QByteArrayLiteral("4100420"), QStringLiteral("A")},       // odd last digit ignored
        {QByteArrayLiteral("41004200430"), QStringLiteral("AB")},  // half a character
        {QByteArrayLiteral("41004G004300"), QStringLiteral("A")},  // stops at a non-digit
        {QByteArrayLiteral("4100 2004300"), QStringLiteral("A")},
        {QByteArrayLiteral("3d D8 00DE"), QString()},
        {QByteArrayLiteral("3dd800de"), QString(QChar(0xD83D)) + QChar(0xDE00)},  // surrogates kept
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(host::HexParaTexto(caso.hexadecimal), caso.texto) << caso.hexadecimal.constData();
    }
}

}  // namespace
