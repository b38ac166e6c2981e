// The engine's queries, the same cases on each backend (see ENGINE_TEST_BACKEND).
#include "QueryFixture.h"
#include "support/Excecao.h"

#include <QDateTime>
#include <functional>
#include <set>
#include <thread>

TEST_F(QueryTest, ColumnNamesComeBackUpperCaseUnlessQuoted) {
    Query query(QStringLiteral("data_base"));
    query.addLine(QStringLiteral("select 'x' nome, sysdate \"Data\", 1 \"USER\""));
    query.addLine(QStringLiteral("from dual"));
    query.Open();
    EXPECT_EQ(query.fieldNames(), (QStringList{QStringLiteral("NOME"), QStringLiteral("Data"),
                                               QStringLiteral("USER")}));
    EXPECT_EQ(query.FieldByName(QStringLiteral("Nome")).asString(), QStringLiteral("x"));
    EXPECT_THROW(query.FieldByName(QStringLiteral("outro")), engine::Error);
}

TEST_F(QueryTest, EmptyTextBindsAsNullAndDatesComeBackAsDates) {
    Query insert(kBanco);
    insert.addLine(
        QStringLiteral("insert into orvex.caixa (id, nome, criada) values (:id, :nome, :criada)"));
    insert.ParamByName(QStringLiteral("id")).setAsFloat(1);
    insert.ParamByName(QStringLiteral("nome")).setAsString(QString());
    insert.ParamByName(QStringLiteral("criada")).setAsDateTime(46371.5);
    insert.ExecSQL();
    EXPECT_EQ(insert.RowsAffected(), 1);

    Query query(kBanco);
    query.addLine(QStringLiteral(
        "select nome, criada, criada + 1 amanha from orvex.caixa where nome is null"));
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_TRUE(query.FieldByName(QStringLiteral("NOME")).isNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("CRIADA")).value().type(), Variant::Type::DateTime);
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("AMANHA")).asDateTime(), 46372.5);
}

// A NUL character in a text (a peer's garbled message) is kept whole, the NUL as its symbol,
// the same on every backend; nothing after it is cut.
TEST_F(QueryTest, ATextWithANulIsKeptWholeWithTheNulShown) {
    const QString recebido = QStringLiteral("0012") + QChar(0) + QStringLiteral("34R12%1g");
    Query insert(kBanco);
    insert.addLine(QStringLiteral("insert into orvex.caixa (id, nome) values (:id, :nome)"));
    insert.ParamByName(QStringLiteral("id")).setAsFloat(1);
    insert.ParamByName(QStringLiteral("nome")).setAsString(recebido);
    insert.ExecSQL();

    Query query(kBanco);
    query.addLine(QStringLiteral("select nome, length(nome) tamanho from orvex.caixa"));
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOME")).asString(),
              QStringLiteral("0012\u240034R12%1g"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("TAMANHO")).asInteger(), recebido.size());
}

TEST_F(QueryTest, ReopeningTheSameStatementDoesNotPrepareAgain) {
    CountingConnection counting(*m_connection);
    m_database.setHandle(&counting);
    Query query(kBanco);
    query.addLine(QStringLiteral("select count(*) from orvex.caixa where id = :id"));
    for (int id = 0; id < 3; ++id) {
        query.ParamByName(QStringLiteral("ID")).setAsInteger(id);
        query.Open();
        query.Close();
    }
    EXPECT_EQ(counting.prepared, 1);
    query.addLine(QStringLiteral("and nome is null"));
    query.Open();
    EXPECT_EQ(counting.prepared, 2);
}

// A text is prepared once per connection: a query of a text another query let go takes its
// statement, on any thread, while two queries that hold one at once each have their own.
TEST_F(QueryTest, ANewQueryOfAPreparedTextTakesTheStatementLetGo) {
    CountingConnection counting(*m_connection);
    m_database.setHandle(&counting);
    const auto contar = [](int id) {
        Query query(kBanco);
        query.setSql(QStringLiteral("select count(*) n from orvex.caixa where id <> :id"));
        query.ParamByName("id").setAsInteger(id);
        query.Open();
        return query.FieldByName("n").asInteger();
    };
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(contar(id), 0);
    }
    std::thread([&] { EXPECT_EQ(contar(9), 0); }).join();
    EXPECT_EQ(counting.prepared, 1);

    Query primeira(kBanco);
    Query segunda(kBanco);
    for (Query* query : {&primeira, &segunda}) {
        query->setSql(QStringLiteral("select count(*) n from orvex.caixa where id <> :id"));
        query->ParamByName("id").setAsInteger(1);
        query->Open();
    }
    EXPECT_EQ(counting.prepared, 2);
    exec("insert into orvex.caixa (id) values (5)");
    primeira.Open();
    segunda.Open();
    EXPECT_EQ(primeira.FieldByName("n").asInteger(), 1);
    EXPECT_EQ(segunda.FieldByName("n").asInteger(), 1);
}

// Parameters are of Oracle's types: a whole number is a NUMBER and a date a DATE, so that
// each meets a column of its type in NVL, and a division keeps its fraction.
TEST_F(QueryTest, ParametersMeetColumnsOfTheirOracleTypeInNvl) {
    exec("insert into orvex.caixa (id, nome) values (2.5, 'meio')");
    Query altera(kBanco);
    altera.addLine(
        QStringLiteral("update orvex.caixa set id = nvl(:novo, id), criada = nvl(:quando, criada) "
                       "where nome = 'meio'"));
    const double dia = engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
    altera.ParamByName(QStringLiteral("NOVO")).setAsInteger(4);
    altera.ParamByName(QStringLiteral("QUANDO")).setAsDateTime(dia);
    altera.ExecSQL();
    EXPECT_EQ(single("select id from orvex.caixa").toFloat(), 4.0);
    EXPECT_DOUBLE_EQ(single("select criada from orvex.caixa").toFloat(), dia);
    altera.ParamByName(QStringLiteral("NOVO")).clear();
    altera.ParamByName(QStringLiteral("QUANDO")).clear();
    altera.ExecSQL();
    EXPECT_EQ(single("select id from orvex.caixa").toFloat(), 4.0);
    EXPECT_DOUBLE_EQ(single("select criada from orvex.caixa").toFloat(), dia);

    Query divide(kBanco);
    divide.addLine(QStringLiteral("select :a / :b from dual"));
    divide.ParamByName(QStringLiteral("A")).setAsInteger(7);
    divide.ParamByName(QStringLiteral("B")).setAsInteger(2);
    divide.Open();
    EXPECT_DOUBLE_EQ(divide.Fields(0).asFloat(), 3.5);
}

// A missing sequence is told apart from every other failure of a statement that takes
// sequence values, so that only it is reported as missing.
TEST_F(QueryTest, AMissingSequenceIsToldApartFromOtherFailures) {
    Query sequencia(kBanco);
    sequencia.setSql(QStringLiteral("SELECT ORVEX_PCP.SQ_AUSENTE.NEXTVAL S FROM DUAL"));
    EXPECT_THROW(sequencia.Open(), engine::SequenceMissing);

    Query tabela(kBanco);
    tabela.setSql(
        QStringLiteral("INSERT INTO ORVEX_PCP.TABELA_AUSENTE (ID) "
                       "VALUES (ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL)"));
    try {
        tabela.ExecSQL();
        ADD_FAILURE() << "a missing table was written";
    } catch (const engine::SequenceMissing& erro) {
        ADD_FAILURE() << "a missing table reported as a missing sequence: " << erro.what();
    } catch (const engine::DatabaseError&) {
    }
}

TEST_F(QueryTest, SequencesHandOutUniqueIncreasingValuesAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::vector<std::vector<qint64>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&seen, t] {
            Query query(kBanco);
            query.setSql(
                QStringLiteral("SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL"));
            for (int k = 0; k < kEach; ++k) {
                query.Open();
                seen[size_t(t)].push_back(
                    query.FieldByName(QStringLiteral("SEQUENCIAL")).asInteger());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<qint64> all;
    for (const auto& values : seen) {
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        all.insert(values.begin(), values.end());
    }
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
    EXPECT_EQ(*all.begin(), 1);
}

TEST_F(QueryTest, TheServerClockCanBeMovedAndFrozen) {
    const double local = engine::toDayCount(QDateTime::currentDateTime());
    engine::ServerClock::setOffsetMinutes(*m_connection, 181);
    EXPECT_NEAR(single("select sysdate from dual").toFloat() - local, 181.0 / 1440.0,
                2.0 / 86400.0 * 30);
    const double frozen = engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58)));
    engine::ServerClock::freeze(*m_connection, frozen);
    EXPECT_DOUBLE_EQ(single("select sysdate from dual").toFloat(), frozen);
    EXPECT_EQ(
        single("select to_char(sysdate + 2/86400, 'DD/MM/YYYY HH24:MI:SS') from dual").toText(),
        QStringLiteral("16/12/2026 00:00:00"));
    engine::ServerClock::clear(*m_connection);
    EXPECT_NEAR(single("select sysdate from dual").toFloat(), local, 60.0 / 86400.0);
}

TEST_F(QueryTest, PackageValuesBelongToTheSession) {
    Query set(kBanco);
    set.addLine(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;"));
    set.ParamByName(QStringLiteral("empresa")).setAsFloat(2);
    set.ExecSQL();
    EXPECT_EQ(single("select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual").toInteger(), 2);

    const auto other = connect(QStringLiteral("outro"));
    engine::Database second(QStringLiteral("Outra"));
    second.setHandle(other.get());
    Query query(QStringLiteral("outra"));
    query.addLine(
        QStringLiteral("select ORVEX.PKG_ORVEX.GET_EMPRESA EMPRESA, user \"USER\" from dual"));
    query.Open();
    EXPECT_TRUE(query.FieldByName(QStringLiteral("EMPRESA")).isNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("USER")).asString(), QStringLiteral("OUTRO"));
}

TEST_F(QueryTest, PackageValuesOutliveARollback) {
    {
        engine::Transaction transaction(*m_connection);
        exec("begin orvex.pkg_orvex.set_empresa(4); end;");
        exec("insert into orvex.caixa (id) values (1)");
    }
    EXPECT_EQ(rows("orvex.caixa"), 0);
    EXPECT_EQ(single("select orvex.pkg_orvex.get_empresa from dual").toInteger(), 4);
}

TEST_F(QueryTest, BadInputGetsAClearErrorAndChangesNothing) {
    exec("insert into orvex.caixa (id) values (1)");
    struct Case {
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("delete orvex.caixa where rownum = 1"));
             q.ExecSQL();
         },
         "Unsupported Oracle construct: ROWNUM"},
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("delete orvex.caixa where id = :id"));
             q.ParamByName(QStringLiteral("codigo")).setAsInteger(1);
         },
         "Parameter 'codigo' not found"},
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("delete orvex.caixa where id = :id"));
             q.ExecSQL();
         },
         "No value for parameter 'ID'"},
        {[] {
             Query q(QStringLiteral("Nenhuma"));
             q.addLine(QStringLiteral("delete orvex.caixa"));
             q.ExecSQL();
         },
         "Database 'Nenhuma' not found"},
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("delete orvex.tabela_inexistente"));
             q.ExecSQL();
         },
         kTestBackend == engine::Backend::Sqlite
             ? "no such table: orvex__tabela_inexistente"
             : "relation \"orvex.tabela_inexistente\" does not exist"},
        {[] {
             Query q(kBanco);
             q.addLine(QStringLiteral("begin delete orvex.caixa; orvex.pkg_teste.falha; end;"));
             q.ExecSQL();
         },
         "ORA-20001: falha do servidor"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mensagemDaExcecao<engine::Error>(c.run), QString::fromUtf8(c.message));
        EXPECT_EQ(rows("orvex.caixa"), 1) << c.message;
    }
}

TEST_F(QueryTest, AClosedDatabaseRefusesStatements) {
    Query query(kBanco);
    query.addLine(QStringLiteral("select 1 from dual"));
    query.Open();
    m_connection->close();
    EXPECT_THROW(query.Open(), engine::Error);
    m_database.setHandle(nullptr);
    EXPECT_EQ(mensagemDaExcecao<engine::Error>([&] { query.Open(); }),
              QStringLiteral("Database 'Data_Base' is not connected"));
}

TEST_F(QueryTest, ATransactionRollsBackUnlessCommitted) {
    {
        engine::Transaction transaction(*m_connection);
        exec("insert into orvex.caixa (id) values (1)");
    }
    EXPECT_EQ(rows("orvex.caixa"), 0);
    {
        engine::Transaction transaction(*m_connection);
        exec("insert into orvex.caixa (id) values (2)");
        transaction.commit();
    }
    EXPECT_EQ(rows("orvex.caixa"), 1);
}

// Steps that each keep their own transaction can run inside a bigger one: they join it, and
// what they wrote is kept or undone with it as a whole.
TEST_F(QueryTest, ATransactionInsideAnotherJoinsIt) {
    {
        engine::Transaction outer(*m_connection);
        {
            engine::Transaction inner(*m_connection);
            exec("insert into orvex.caixa (id) values (1)");
            inner.commit();
        }
        exec("insert into orvex.caixa (id) values (2)");
    }
    EXPECT_EQ(rows("orvex.caixa"), 0) << "the inner commit outlived the outer rollback";

    {
        engine::Transaction outer(*m_connection);
        {
            engine::Transaction inner(*m_connection);
            exec("insert into orvex.caixa (id) values (3)");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(rows("orvex.caixa"), 1);
}

TEST_F(QueryTest, AnInnerTransactionLeftUncommittedUndoesTheOuterOne) {
    {
        engine::Transaction outer(*m_connection);
        exec("insert into orvex.caixa (id) values (1)");
        {
            engine::Transaction inner(*m_connection);
            exec("insert into orvex.caixa (id) values (2)");
        }
        EXPECT_THROW(outer.commit(), engine::Error);
    }
    EXPECT_EQ(rows("orvex.caixa"), 0);

    // The connection is whole again: the next transaction commits.
    {
        engine::Transaction transaction(*m_connection);
        exec("insert into orvex.caixa (id) values (3)");
        transaction.commit();
    }
    EXPECT_EQ(rows("orvex.caixa"), 1);
}

TEST_F(QueryTest, NumbersBoundAsTextCompareWithNumericColumns) {
    exec("insert into orvex.caixa (id, nome) values (15, 'quinze')");
    Query query(kBanco);
    query.addLine(QStringLiteral("SELECT nome FROM orvex.caixa WHERE id = :1"));
    query.ParamByName(QStringLiteral("1")).setAsString(Variant(qint64(15)).toText());
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.FieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("quinze"));
}

TEST_F(QueryTest, OpeningReadsOnlySoAReaderNeverWaitsForAWriter) {
    exec("insert into orvex.caixa (id) values (1)");
    engine::Transaction writing(*m_connection);
    exec("insert into orvex.caixa (id) values (2)");

    const auto reader = connect(QStringLiteral("leitor"));
    engine::Database readers(QStringLiteral("Leitor"));
    readers.setHandle(reader.get());
    Query query(QStringLiteral("Leitor"));
    query.addLine(QStringLiteral("select count(*) n from orvex.caixa"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("N")).asInteger(), 1);  // only what is committed
}

TEST_F(QueryTest, SequencesStayUniqueWhenSeveralConnectionsTakeValuesAtOnce) {
    constexpr int kConnections = 4;
    constexpr int kEach = 60;
    std::vector<std::vector<qint64>> seen(kConnections);
    std::vector<QString> failures(kConnections);
    std::vector<std::thread> threads;
    for (int t = 0; t < kConnections; ++t) {
        threads.emplace_back([this, &seen, &failures, t] {
            try {
                const auto own = connect(QStringLiteral("conexao"));
                engine::Database database(QStringLiteral("Conexao%1").arg(t));
                database.setHandle(own.get());
                Query query(database.name());
                query.setSql(
                    QStringLiteral("SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL S FROM DUAL"));
                for (int k = 0; k < kEach; ++k) {
                    query.Open();
                    seen[size_t(t)].push_back(query.FieldByName(QStringLiteral("S")).asInteger());
                }
            } catch (const engine::Error& error) {
                failures[size_t(t)] = error.message();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<qint64> all;
    for (int t = 0; t < kConnections; ++t) {
        EXPECT_EQ(failures[size_t(t)], QString());
        all.insert(seen[size_t(t)].begin(), seen[size_t(t)].end());
    }
    EXPECT_EQ(all.size(), size_t(kConnections * kEach));
}

TEST_F(QueryTest, ResultColumnsWithoutAliasAreNamedAsOracleNamesThem) {
    exec("insert into orvex.caixa (id, nome) values (1, 'um')");
    Query query(kBanco);
    query.addLine(QStringLiteral(
        "select sysdate, user, nvl(id, 0), id + 1, c.id, id, orvex_pcp.sq_numero_caixa.nextval,"));
    query.addLine(QStringLiteral(
        "  orvex.pkg_orvex.get_empresa, 'a' || nome, id / 2, nome n, \"Peso\" from orvex.caixa c"));
    exec("alter table orvex.caixa add \"Peso\" real");
    query.Open();
    EXPECT_EQ(
        query.fieldNames(),
        (QStringList{QStringLiteral("SYSDATE"), QStringLiteral("USER"), QStringLiteral("NVL(ID,0)"),
                     QStringLiteral("ID+1"), QStringLiteral("ID"), QStringLiteral("ID"),
                     QStringLiteral("NEXTVAL"), QStringLiteral("ORVEX.PKG_ORVEX.GET_EMPRESA"),
                     QStringLiteral("'A'||NOME"), QStringLiteral("ID/2"), QStringLiteral("N"),
                     QStringLiteral("Peso")}));
}

TEST_F(QueryTest, NumbersJoinedToTextAreWrittenAsOracleWritesThem) {
    struct Case {
        Variant value;
        const char* text;
    } cases[] = {
        {Variant(12.0), "Pecas: 12"},     {Variant(12.5), "Pecas: 12.5"},
        {Variant(0.5), "Pecas: .5"},      {Variant(-0.25), "Pecas: -.25"},
        {Variant(qint64(7)), "Pecas: 7"}, {Variant(1e20), "Pecas: 100000000000000000000"},
        {Variant::null(), "Pecas: "},
    };
    Query query(kBanco);
    query.addLine(QStringLiteral("select 'Pecas: ' || :n t, :n || 'x' || 2 * 3 u from dual"));
    for (const Case& c : cases) {
        query.ParamByName(QStringLiteral("n")).setValue(c.value);
        query.Open();
        EXPECT_EQ(query.FieldByName(QStringLiteral("T")).asString(), QString::fromUtf8(c.text));
        EXPECT_EQ(query.FieldByName(QStringLiteral("U")).asString(),
                  QString::fromUtf8(c.text).mid(7) + QStringLiteral("x6"));
    }
    EXPECT_EQ(single("select to_char(2.5) from dual").toText(), QStringLiteral("2.5"));
    EXPECT_TRUE(single("select null || null from dual").isNull());
}

TEST_F(QueryTest, TheOracleSubsetGivesTheSameResultsOnEveryBackend) {
    engine::ServerClock::freeze(*m_connection,
                                engine::toDayCount(QDateTime(QDate(2026, 12, 15), QTime(8, 30))));
    exec("insert into orvex.caixa (id, nome) values (1, '')");
    exec("insert into orvex.caixa (id, nome) values (2, 'dois')");
    exec("begin orvex.pkg_orvex.set_empresa(3); delete orvex.caixa where id > 2; end;");
    struct Case {
        const char* sql;
        const char* text;
    } cases[] = {
        {"select to_char(sysdate, 'DD/MM/YYYY HH24:MI:SS') from dual", "15/12/2026 08:30:00"},
        {"select to_char(trunc(sysdate) - 1, 'DD/MM/YYYY HH24:MI') from dual", "14/12/2026 00:00"},
        {"select to_char(sysdate + 1/24, 'HH24:MI') from dual", "09:30"},
        {"select nvl(nome, 'sem') from orvex.caixa where id = 1", "sem"},
        {"select decode(id, 1, 'um', 2, 'dois', 'outro') from orvex.caixa where id = 2", "dois"},
        {"select decode(nome, null, 'nulo', 'cheio') from orvex.caixa where id = 1", "nulo"},
        {"select trunc(7.89) from dual", "7"},
        {"select trunc(7.89, 1) * 10 from dual", "78"},
        {"select to_char(1234.5, 'FM9G990D00', 'NLS_NUMERIC_CHARACTERS = '',.''') from dual",
         "1.234,50"},
        {"select to_char(0.5) from dual", ".5"},
        {"select lpad('7', 3, '0') || rpad('a', 3, '*') from dual", "007a**"},
        {"select substr('abcdef', -3, 2) || substr('abc', 0, 1) from dual", "dea"},
        {"select instr('a;b;c', ';', 1, 2) from dual", "4"},
        {"select 'Caixa ' || 12.0 || ' kg' || nome from orvex.caixa where id = 1", "Caixa 12 kg"},
        {"select 7 / 2 * 2 from dual", "7"},
        {"select user from dual", "ORVEX_TESTE"},
        {"select orvex_pcp.sq_numero_caixa.nextval from dual", "1"},
        {"select orvex.pkg_orvex.get_empresa from dual", "3"},
        {"select count(*) from orvex.caixa where nome is null", "1"},
        {"select max(case when id = 2 then nome end) from orvex.caixa", "dois"},
        // a quoted upper-case name is the unquoted one
        {"select c.\"NOME\" from orvex.caixa c where \"ID\" = 2", "dois"},
        // subqueries in FROM without a name, beside named ones and joins
        {"select count(*) from (select id from orvex.caixa where id > 1)", "1"},
        {"select max(n) from (select nome n from orvex.caixa), (select 1 um from dual) d", "dois"},
        {"select count(*) from orvex.caixa c join (select id from orvex.caixa) on 1 = 1 "
         "where c.id = 2",
         "2"},
        {"select nvl(max(x.nome), '-') from (select nome from orvex.caixa where id = 2) x", "dois"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(single(c.sql).toText(), QString::fromUtf8(c.text)) << c.sql;
    EXPECT_EQ(single("select trunc(sysdate) from dual").type(), Variant::Type::DateTime);
}

TEST_F(QueryTest, ConstructsOutsideTheSubsetFailWithTheSameErrorOnEveryBackend) {
    struct Case {
        const char* sql;
        const char* message;
    } cases[] = {
        {"select id from orvex.caixa where rownum = 1", "Unsupported Oracle construct: ROWNUM"},
        {"select a.id from orvex.caixa a, orvex.caixa b where a.id = b.id(+)",
         "Unsupported Oracle construct: (+) outer join"},
        {"select to_date('01/01/2026', 'DD/MM/YYYY') from dual",
         "Unsupported Oracle construct: TO_DATE"},
        {"select id from orvex.caixa minus select id from orvex.caixa",
         "Unsupported Oracle construct: MINUS"},
        {"begin x := 1; end;", "Unsupported Oracle construct: := (assignment)"},
        {"declare x number; begin null; end;", "Unsupported Oracle construct: DECLARE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mensagemDaExcecao<engine::Error>([&] { single(c.sql); }),
                  QString::fromUtf8(c.message));
    }
}
