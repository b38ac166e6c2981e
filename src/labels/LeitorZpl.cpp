// The ZPL reader: the printer's command stream split into commands, and each format's
// fields with the state (label home, fonts, ^BY, code page) in force when they end.
#include "RotuloZpl.h"

#include <algorithm>
#include <optional>

namespace labels {
namespace {

// Limits that keep one absurd number from asking for a picture or a glyph larger than any
// label: no printer prints beyond 32000 dots.
constexpr int kMaiorNumero = 32000;

// One command as split from the stream: its name upper-cased with its prefix, and the raw text up
// to the next ^ or ~, commas included.
struct Comando {
    QByteArray nome;  // "^FO", "~DG", "^A" (the font command; its font is the first parameter)
    QByteArray parametros;
};

bool prefixo(char c) {
    return c == '^' || c == '~';
}

// The stream's commands in order. Line breaks are not part of ZPL; text before the first
// command is dropped.
std::vector<Comando> comandos(const QByteArray& zpl) {
    // Line breaks are removed from a copy before splitting, so "^FO50,\n60" reads as ^FO with
    // "50,60".
    QByteArray texto = zpl;
    texto.replace('\r', QByteArray()).replace('\n', QByteArray());
    std::vector<Comando> lista;
    qsizetype i = 0;
    // Skips everything before the first prefix; a stream with no ^ or ~ gives an empty list.
    while (i < texto.size() && !prefixo(texto[i])) {
        ++i;
    }
    while (i < texto.size()) {
        const qsizetype inicio = i;
        ++i;
        // A name is the prefix plus two letters, except that an A right after the prefix makes a
        // one-letter name. So "^A0N,40,40" becomes ^A with "0N,40,40", and "^FO50,60" becomes ^FO
        // with "50,60".
        const qsizetype tamanhoNome =
            (i < texto.size() && (texto[i] == 'A' || texto[i] == 'a')) ? 1 : 2;
        Comando c;
        // Upper-casing lets "^fo" match "^FO" in aplicar; the parameters keep their case.
        c.nome = texto.mid(inicio, 1 + tamanhoNome).toUpper();
        // std::min keeps i inside the stream when it ends in the middle of a name, such as a
        // trailing "^F", which then gets empty parameters.
        i = std::min(texto.size(), i + tamanhoNome);
        const qsizetype fim = [&] {
            qsizetype j = i;
            while (j < texto.size() && !prefixo(texto[j])) {
                ++j;
            }
            return j;
        }();
        c.parametros = texto.mid(i, fim - i);
        lista.push_back(std::move(c));
        i = fim;
    }
    return lista;
}

// Empty parameters stay as empty items, so "^FO,60" gives "" and "60", and position 0 falls back
// to its default.
QList<QByteArray> separar(const QByteArray& parametros) {
    return parametros.split(',');
}

// A missing, empty or non-numeric parameter gives padrao, which is not clamped. A number is
// clamped to 0..kMaiorNumero, so "-5" reads as 0 and "99999" as 32000.
int numero(const QList<QByteArray>& p, int indice, int padrao) {
    if (indice >= p.size()) {
        return padrao;
    }
    bool ok = false;
    const int valor = p[indice].trimmed().toInt(&ok);
    return ok ? std::clamp(valor, 0, kMaiorNumero) : padrao;
}

// Unlike numero, no clamping happens here; ^BY clamps the ratio itself.
double decimal(const QList<QByteArray>& p, int indice, double padrao) {
    if (indice >= p.size()) {
        return padrao;
    }
    bool ok = false;
    const double valor = p[indice].trimmed().toDouble(&ok);
    return ok ? valor : padrao;
}

// Takes the first character of the trimmed parameter, upper-cased, so "  r" gives 'R'.
char letra(const QList<QByteArray>& p, int indice, char padrao) {
    if (indice >= p.size() || p[indice].trimmed().isEmpty()) {
        return padrao;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(p[indice].trimmed()[0])));
}

// Only Y counts as yes, so "y" is true and any other letter is false; a blank or missing parameter
// falls back to padrao.
bool sim(const QList<QByteArray>& p, int indice, bool padrao) {
    return letra(p, indice, padrao ? 'Y' : 'N') == 'Y';
}

OrientacaoZpl orientacao(char c, OrientacaoZpl padrao) {
    switch (c) {
        case 'N':
            return OrientacaoZpl::Normal;
        case 'R':
            return OrientacaoZpl::Rotacionada;
        case 'I':
            return OrientacaoZpl::Invertida;
        case 'B':
            return OrientacaoZpl::Base;
        default:
            return padrao;
    }
}

int hexa(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

// ^FH: the indicator and two hexadecimal digits stand for one byte.
QByteArray semEscapes(const QByteArray& dados, char indicador) {
    QByteArray bytes;
    bytes.reserve(dados.size());
    for (qsizetype i = 0; i < dados.size(); ++i) {
        // An escape needs the indicator followed by two hex digits; otherwise the indicator stays
        // as an ordinary byte. With '_', "A_41B" gives "AAB", while "_4" at the end stays as
        // written.
        if (dados[i] == indicador && i + 2 < dados.size() && hexa(dados[i + 1]) >= 0 &&
            hexa(dados[i + 2]) >= 0) {
            bytes += static_cast<char>(hexa(dados[i + 1]) * 16 + hexa(dados[i + 2]));
            i += 2;
        } else {
            bytes += dados[i];
        }
    }
    return bytes;
}

// One format being read: what its commands have set so far.
class LeituraFormato {
public:
    // Starts with the code page in force when ^XA opened the format; ^CI may change it, and
    // paginaCodigo() hands it on to the next format.
    explicit LeituraFormato(int paginaCodigo) : m_paginaCodigo(paginaCodigo) {}

    void aplicar(const Comando& c);
    // Moves the label out, so it is meant to be called once, at ^XZ.
    RotuloZpl rotulo() { return std::move(m_rotulo); }
    int paginaCodigo() const { return m_paginaCodigo; }

private:
    void fimDoCampo();
    void codigoBarras(SimbologiaZpl simbologia, const QList<QByteArray>& p, int indiceAltura,
                      int indiceLegivel);

    // Fields are appended to it at each ^FS; ^PW, ^LL and ^PQ, plus the names of unknown commands,
    // fill its other members.
    RotuloZpl m_rotulo;
    int m_paginaCodigo;
    // Added to each later ^FO or ^FT origin; fields already placed keep their origins.
    QPoint m_inicio;  // ^LH
    // The ^CF font, given to fields that end without their own ^A; its orientation and height are
    // also the fallbacks for an ^A that omits them.
    FonteZpl m_fontePadrao;
    // Starting values for every later bar code command in this format.
    CodigoBarrasZpl m_padraoBarras;  // ^BY
    // The field in progress.
    CampoZpl m_campo;
    // Set by the commands of the field in progress and cleared at ^FS; fimDoCampo reads them to
    // decide whether to keep the field and what type it gets.
    bool m_temFonte = false;
    bool m_temGrafico = false;
    bool m_temCodigo = false;
    bool m_temDados = false;
    // The ^FH indicator for the field in progress; when it is empty, ^FD data is taken as it
    // stands.
    std::optional<char> m_indicadorHexa;
};

// Every bar code starts from the ^BY values, and its orientation is always parameter 0. A negative
// index means the symbology has no height or readable-line parameter, so those keep the values
// copied from ^BY.
void LeituraFormato::codigoBarras(SimbologiaZpl simbologia, const QList<QByteArray>& p,
                                  int indiceAltura, int indiceLegivel) {
    m_campo.codigo = m_padraoBarras;
    m_campo.codigo.simbologia = simbologia;
    m_campo.codigo.orientacao = orientacao(letra(p, 0, 'N'), OrientacaoZpl::Normal);
    if (indiceAltura >= 0) {
        m_campo.codigo.altura = std::max(1, numero(p, indiceAltura, m_padraoBarras.altura));
    }
    if (indiceLegivel >= 0) {
        // The readable line defaults to printed and below the bars: "^BCN,100" gives linhaLegivel
        // true and linhaAcima false.
        m_campo.codigo.linhaLegivel = sim(p, indiceLegivel, true);
        m_campo.codigo.linhaAcima = sim(p, indiceLegivel + 1, false);
    }
    m_temCodigo = true;
}

void LeituraFormato::aplicar(const Comando& c) {
    const QByteArray& n = c.nome;
    const QList<QByteArray> p = separar(c.parametros);
    if (n == "^FO" || n == "^FT") {
        // Both commands add the current ^LH: after ^LH10,20, "^FO50,60" places the field at
        // (60,80). origemNaBase records that the origin came from ^FT.
        m_campo.origem = m_inicio + QPoint(numero(p, 0, 0), numero(p, 1, 0));
        m_campo.origemNaBase = n == "^FT";
    } else if (n == "^LH") {
        m_inicio = QPoint(numero(p, 0, 0), numero(p, 1, 0));
    } else if (n == "^A") {
        // "^A0N,40,40" and "^A@N,40,40,E:FONT.TTF": the font, then its orientation.
        const QByteArray fonte = p.value(0);
        // An empty ^A gives font '0'. A font with no orientation letter, as in "^A0,30", takes the
        // ^CF orientation, and a missing width is 0 rather than the ^CF width.
        m_campo.fonte.nome = fonte.isEmpty() ? QLatin1Char('0') : QLatin1Char(fonte[0]);
        m_campo.fonte.orientacao =
            orientacao(fonte.size() > 1 ? fonte[1] : 'N', m_fontePadrao.orientacao);
        m_campo.fonte.altura = numero(p, 1, m_fontePadrao.altura);
        m_campo.fonte.largura = numero(p, 2, 0);
        m_temFonte = true;
    } else if (n == "^CF") {
        // A blank font keeps the current default name, and missing sizes keep the current default
        // sizes.
        const QByteArray fonte = p.value(0).trimmed();
        if (!fonte.isEmpty()) {
            m_fontePadrao.nome = QLatin1Char(fonte[0]);
        }
        m_fontePadrao.altura = numero(p, 1, m_fontePadrao.altura);
        m_fontePadrao.largura = numero(p, 2, m_fontePadrao.largura);
    } else if (n == "^FB") {
        m_campo.bloco.largura = numero(p, 0, 0);
        m_campo.bloco.linhas = std::max(1, numero(p, 1, 1));
        m_campo.bloco.espacoLinhas = numero(p, 2, 0);
        m_campo.bloco.justificacao = QLatin1Char(letra(p, 3, 'L'));
    } else if (n == "^FD") {
        // Uses the unsplit parameter text so commas stay in the data; ^FH affects only an ^FD that
        // follows it in the same field.
        const QByteArray bytes =
            m_indicadorHexa ? semEscapes(c.parametros, *m_indicadorHexa) : c.parametros;
        m_campo.dados =
            m_paginaCodigo == 28 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        m_temDados = true;
    } else if (n == "^FH") {
        // ^FH with no parameter uses '_' as the indicator.
        m_indicadorHexa = c.parametros.isEmpty() ? '_' : c.parametros[0];
    } else if (n == "^FR") {
        m_campo.reverso = true;
    } else if (n == "^FS") {
        fimDoCampo();
    } else if (n == "^CI") {
        m_paginaCodigo = numero(p, 0, 0);
    } else if (n == "^GB") {
        // Thickness is at least 1 and each side is at least the thickness, so "^GB100,2,5" gives a
        // 100 by 5 box with thickness 5. W makes the box white and anything else black, and
        // rounding is capped at 8.
        m_campo.tipo = TipoCampoZpl::Caixa;
        m_campo.espessura = std::max(1, numero(p, 2, 1));
        m_campo.largura = std::max(m_campo.espessura, numero(p, 0, 1));
        m_campo.altura = std::max(m_campo.espessura, numero(p, 1, 1));
        m_campo.preto = letra(p, 3, 'B') != 'W';
        m_campo.arredondamento = std::min(8, numero(p, 4, 0));
        m_temGrafico = true;
    } else if (n == "^GC") {
        m_campo.tipo = TipoCampoZpl::Circulo;
        // The circle's diameter is at least 3 dots and is stored as both width and height.
        m_campo.largura = m_campo.altura = std::max(3, numero(p, 0, 3));
        m_campo.espessura = std::max(1, numero(p, 1, 1));
        m_campo.preto = letra(p, 2, 'B') != 'W';
        m_temGrafico = true;
    } else if (n == "^BY") {
        // "^BY4,3.5,60" stores module 4, ratio 3.0 and height 60.
        m_padraoBarras.modulo = std::clamp(numero(p, 0, m_padraoBarras.modulo), 1, 100);
        m_padraoBarras.razao = std::clamp(decimal(p, 1, m_padraoBarras.razao), 2.0, 3.0);
        m_padraoBarras.altura = std::max(1, numero(p, 2, m_padraoBarras.altura));
    } else if (n == "^BC") {
        codigoBarras(SimbologiaZpl::Code128, p, 1, 2);
        m_campo.codigo.automatico = letra(p, 5, 'N') == 'A';
    } else if (n == "^B2") {
        codigoBarras(SimbologiaZpl::Interleaved2de5, p, 1, 2);
    } else if (n == "^BE") {
        codigoBarras(SimbologiaZpl::Ean13, p, 1, 2);
    } else if (n == "^BQ") {
        // QR and Data Matrix take their module from their own parameter: it defaults to 2 for ^BQ
        // and to the ^BY module for ^BX.
        codigoBarras(SimbologiaZpl::QrCode, p, -1, -1);
        m_campo.codigo.modulo = std::clamp(numero(p, 2, 2), 1, 100);  // magnification
    } else if (n == "^BX") {
        codigoBarras(SimbologiaZpl::DataMatrix, p, -1, -1);
        m_campo.codigo.modulo = std::clamp(numero(p, 1, m_padraoBarras.modulo), 1, 100);
    } else if (n == "^PW") {
        m_rotulo.largura = numero(p, 0, m_rotulo.largura);
    } else if (n == "^LL") {
        m_rotulo.altura = numero(p, 0, m_rotulo.altura);
    } else if (n == "^PQ") {
        m_rotulo.copias = std::max(1, numero(p, 0, 1));
    } else {
        // Unknown commands are only listed by name; their parameters are dropped.
        m_rotulo.ignorados << QString::fromLatin1(n);
    }
}

void LeituraFormato::fimDoCampo() {
    // A field without ^A gets the ^CF font as it stands at ^FS, not as it stood at ^FO.
    if (!m_temFonte) {
        m_campo.fonte = m_fontePadrao;
    }
    // A field is kept only if it has a graphic or data, so "^FO10,10^FS" adds nothing. ^GB and ^GC
    // set their own type; otherwise any bar code command makes the field a bar code, and plain
    // data makes it text.
    if (m_temGrafico || m_temDados) {
        if (!m_temGrafico) {
            m_campo.tipo = m_temCodigo ? TipoCampoZpl::CodigoBarras : TipoCampoZpl::Texto;
        }
        m_rotulo.campos.push_back(m_campo);
    }
    // All per-field state is cleared, including ^FR and the ^FH indicator, while ^LH, ^CF and ^BY
    // carry on to the next field.
    m_campo = CampoZpl();
    m_temFonte = m_temGrafico = m_temCodigo = m_temDados = false;
    m_indicadorHexa.reset();
}

}  // namespace

// Only commands between ^XA and ^XZ reach a format. A second ^XA before ^XZ starts over and drops
// the open format, and a format still open at the end of the stream is not returned.
std::vector<RotuloZpl> LerZpl(const QByteArray& zpl) {
    std::vector<RotuloZpl> rotulos;
    std::optional<LeituraFormato> formato;
    int paginaCodigo = 0;  // ^CI holds from one format to the next, as on the printer
    for (const Comando& c : comandos(zpl)) {
        if (c.nome == "^XA") {
            formato.emplace(paginaCodigo);
        } else if (c.nome == "^XZ") {
            if (formato) {
                paginaCodigo = formato->paginaCodigo();
                rotulos.push_back(formato->rotulo());
                formato.reset();
            }
        } else if (formato) {
            formato->aplicar(c);
        }
    }
    return rotulos;
}

}  // namespace labels
