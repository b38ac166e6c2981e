/*
 * Builds a box's weighing record and appends it to its station's hash chain. The station's head
 * row is locked, and created on first use. The record takes the next sequence and the previous
 * hash, its hash is computed with the station's key, then the record is inserted and the head
 * advanced. Every statement here runs in the caller's transaction, so the head stays locked until
 * that transaction ends.
 */
#include "RegistroPesagemCaixa.h"

#include "ConsultasLeitura.h"
#include "Peso.h"
#include "console/CatalogoErros.h"
#include "engine/Query.h"
#include "engine/ValorCampo.h"
#include "host/BancoDados.h"
#include "host/RegistroPesagem.h"
#include "host/RotinasEstacao.h"

#include <QStringList>

namespace reading {
namespace {

// The codes the weight and piece checks give a box.
const QStringList& codigosDePesagem() {
    // Built once on first use; it holds only codes, so whatever follows the ':' in a message never
    // affects the match.
    static const QStringList codigos = [] {
        QStringList lista;
        for (const QString& erro :
             {console::ERROR_0002(), console::ERROR_0003(), console::ERROR_0007(),
              console::ERROR_0008(), console::ERROR_0009(), console::ERROR_0010(),
              console::ERROR_0011(), console::ERROR_0012(), console::ERROR_0015()}) {
            lista << ResultadoDaPesagem(erro);
        }
        return lista;
    }();
    return codigos;
}

engine::Variant numeroOuNulo(double valor) {
    return valor != 0 ? engine::Variant(valor) : engine::Variant::null();
}

// The station's chain head, locked for the rest of the transaction: its last sequence and
// hash (0 and the initial hash before its first record).
std::pair<qint64, QString> travarCabeca(const QString& nomeTerminal) {
    engine::Query trava{host::kBancoDados};
    // The update takes the head row's lock. Zero affected rows means the station has no head yet,
    // so one is inserted with the initial hash.
    montarTravaCabecaPesagem(trava);
    trava.ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
    trava.ExecSQL();
    if (trava.RowsAffected() == 0) {
        engine::Query insere{host::kBancoDados};
        montarInsereCabecaPesagem(insere);
        insere.ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
        insere.ParamByName(QStringLiteral("hash")).setAsString(host::pesagem::kHashInicial);
        insere.ExecSQL();
    }
    engine::Query cabeca{host::kBancoDados};
    montarCabecaPesagem(cabeca);
    cabeca.ParamByName(QStringLiteral("nome_terminal")).setAsString(nomeTerminal);
    // The head is read only after the lock or the insert, so the sequence and hash are the current
    // ones.
    cabeca.Open();
    return {engine::FieldValueOrNull(cabeca, "SEQUENCIA").toInteger(),
            engine::FieldValueOrNull(cabeca, "HASH").toText()};
}

host::pesagem::Registro montarRegistro(const DadosCaixa& caixa, const QString& nomeTerminal,
                                       double idProducaoAutomatica, const QString& numeroCaixa,
                                       const QString& resultado) {
    host::pesagem::Registro r;
    r.nomeTerminal = nomeTerminal;
    r.idLinhaProducao = numeroOuNulo(caixa.vLinhaProducao);
    // The server's time, truncated to whole seconds.
    r.dataRegistro = host::pesagem::segundosInteiros(host::DataHoraServidor());
    const host::pesagem::Leitura leitura = host::pesagem::codificarLeitura(caixa.FRetorno);
    r.leitura = leitura.texto;
    r.formatoLeitura = leitura.formato;
    r.pesoBruto = caixa.pesoBruto;
    // Tare and net weight only when the weight check took the tare off this box's weight.
    if (caixa.taraDescontada) {
        // Rounded to 3 decimals like the checked weights; a box refused before its tare came off
        // keeps both columns empty.
        r.tara = engine::Variant(ArredondarPeso(caixa.p_tara));
        r.pesoLiquido = engine::Variant(ArredondarPeso(caixa.Peso_Gravar));
    }
    r.idPreEtiqueta =
        caixa.vERRO == console::ERROR_0004() ? engine::Variant::null() : caixa.idPreEtiqueta;
    r.numeroCaixa = numeroCaixa;
    r.idProducaoAutomatica = engine::Variant(idProducaoAutomatica);
    r.idLoteEntrada = numeroOuNulo(caixa.vIdLoteEntrada);
    // Only the code part is kept, e.g. "ERROR_0008" for an error message.
    r.codigoResultado = ResultadoDaPesagem(resultado);
    return r;
}

void inserir(const host::pesagem::Registro& r, const QString& hash) {
    engine::Query insere{host::kBancoDados};
    montarInsereRegistroPesagem(insere);
    const auto param = [&insere](const char* nome) -> engine::Param& {
        return insere.ParamByName(QLatin1String(nome));
    };
    // The row id comes from its own sequence and is separate from the station's chain sequence.
    param("id_registro_pesagem").setValue(proximoIdRegistroPesagem());
    param("nome_terminal").setValue(r.nomeTerminal);
    param("sequencia").setValue(double(r.sequencia));
    param("id_linha_producao").setValue(r.idLinhaProducao);
    param("data_registro").setValue(engine::Variant::dateTime(r.dataRegistro));
    param("leitura").setValue(r.leitura);
    param("formato_leitura").setValue(r.formatoLeitura);
    param("peso_bruto").setValue(r.pesoBruto);
    param("tara").setValue(r.tara);
    param("peso_liquido").setValue(r.pesoLiquido);
    param("id_pre_etiqueta").setValue(r.idPreEtiqueta);
    param("numero_caixa").setValue(r.numeroCaixa);
    param("id_producao_automatica").setValue(r.idProducaoAutomatica);
    param("id_lote_entrada").setValue(r.idLoteEntrada);
    param("codigo_resultado").setValue(r.codigoResultado);
    param("hash_anterior").setValue(r.hashAnterior);
    param("hash").setValue(hash);
    insere.ExecSQL();
}

void avancarCabeca(const host::pesagem::Registro& r, const QString& hash) {
    engine::Query avanca{host::kBancoDados};
    montarAvancaCabecaPesagem(avanca);
    avanca.ParamByName(QStringLiteral("nome_terminal")).setAsString(r.nomeTerminal);
    avanca.ParamByName(QStringLiteral("sequencia")).setAsFloat(double(r.sequencia));
    avanca.ParamByName(QStringLiteral("hash")).setAsString(hash);
    avanca.ExecSQL();
}

}  // namespace

bool RecusadaNaPesagem(const QString& erro) {
    return codigosDePesagem().contains(ResultadoDaPesagem(erro));
}

QString ResultadoDaPesagem(const QString& mensagem) {
    // "ERROR_0008: text" gives "ERROR_0008"; a text with no ':' is returned whole.
    return mensagem.section(QLatin1Char(':'), 0, 0);
}

void GravarRegistroPesagem(const DadosCaixa& caixa, const QString& nomeTerminal,
                           double idProducaoAutomatica, const QString& numeroCaixa,
                           const QString& resultado) {
    // The key is loaded before the head is locked.
    const QByteArray chave = host::pesagem::chaveDaEstacao(host::pesagem::caminhoChave());
    // The time is taken after the lock: a station's records never go back in time.
    const auto [sequencia, hashAnterior] = travarCabeca(nomeTerminal);
    host::pesagem::Registro registro =
        montarRegistro(caixa, nomeTerminal, idProducaoAutomatica, numeroCaixa, resultado);
    // Example: a head at 41 gives record 42, and the head is advanced to 42 with this record's
    // hash.
    registro.sequencia = sequencia + 1;
    registro.hashAnterior = hashAnterior;
    // hashDe takes the whole record, so sequence and previous hash must be set before it.
    const QString hash = host::pesagem::hashDe(registro, chave);
    inserir(registro, hash);
    // The head moves only after the insert; both belong to the caller's transaction.
    avancarCabeca(registro, hash);
}

}  // namespace reading
