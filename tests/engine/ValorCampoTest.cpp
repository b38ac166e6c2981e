#include "EngineFixture.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/ValorCampo.h"

namespace {

class ValorCampoTest : public EngineFixture {};

// Absent where the result is empty or the query closed; a wrong name is never absent.
TEST_F(ValorCampoTest, NullOnlyForAMissingRowNeverForAMissingColumn) {
    engine::Query consulta(kBanco);
    EXPECT_TRUE(engine::FieldValueOrNull(consulta, QStringLiteral("x")).isNull());

    consulta.setSql(QStringLiteral("SELECT 7 valor FROM dual WHERE 1 = :tem"));
    consulta.ParamByName(QStringLiteral("tem")).setAsInteger(1);
    consulta.Open();
    EXPECT_EQ(engine::FieldValueOrNull(consulta, QStringLiteral("Valor")).toInteger(), 7);
    EXPECT_THROW(engine::FieldValueOrNull(consulta, QStringLiteral("outro")), engine::Error);

    consulta.ParamByName(QStringLiteral("tem")).setAsInteger(0);
    consulta.Open();
    EXPECT_TRUE(engine::FieldValueOrNull(consulta, QStringLiteral("VALOR")).isNull());
    EXPECT_THROW(engine::FieldValueOrNull(consulta, QStringLiteral("outro")), engine::Error);
}

// A parameter or a field is named alike by a literal, a Latin-1 view or a QString, in any
// case; a name the statement lacks raises with that name.
TEST_F(ValorCampoTest, NamesAreGivenAsLiteralsLatin1OrQString) {
    engine::Query consulta(kBanco);
    consulta.setSql(QStringLiteral("SELECT :ped + 1 valor FROM dual"));
    consulta.ParamByName("ped").setAsInteger(1);
    consulta.Open();
    EXPECT_EQ(consulta.FieldByName("VALOR").asInteger(), 2);
    consulta.ParamByName(QLatin1StringView("PED")).setAsInteger(2);
    consulta.Open();
    EXPECT_EQ(consulta.FieldByName(QLatin1StringView("valor")).asInteger(), 3);
    consulta.ParamByName(QStringLiteral("Ped")).setAsInteger(3);
    consulta.Open();
    EXPECT_EQ(engine::FieldValueOrNull(consulta, "Valor").toInteger(), 4);
    EXPECT_EQ(consulta.FieldByName("valor").name(), QStringLiteral("valor"));
    try {
        consulta.ParamByName("outro");
        ADD_FAILURE() << "an unknown parameter was found";
    } catch (const engine::Error& erro) {
        EXPECT_STREQ(erro.what(), "Parameter 'outro' not found");
    }
    EXPECT_THROW(consulta.FieldByName("outro"), engine::Error);
}

// The connection of a named database, or one error that names it.
TEST_F(ValorCampoTest, TheConnectionOfANamedDatabase) {
    EXPECT_EQ(&engine::Database::connectionOf(kBanco), m_connection.get());
    const auto mensagem = [](const QString& nome) {
        try {
            engine::Database::connectionOf(nome);
        } catch (const engine::Error& erro) {
            return QString::fromUtf8(erro.what());
        }
        return QString();
    };
    EXPECT_EQ(mensagem(QStringLiteral("Outra")), QStringLiteral("Database 'Outra' not found"));
    m_database.setHandle(nullptr);
    EXPECT_EQ(mensagem(kBanco), QStringLiteral("Database 'Data_Base' is not connected"));
}

}  // namespace
