#include "EngineFixture.h"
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

}  // namespace
