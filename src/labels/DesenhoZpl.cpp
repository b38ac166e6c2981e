// The ZPL painter: each field of a format drawn onto a grey picture with QPainter, without
// anti-aliasing, since a thermal printer's dots are either burnt or not.
#include "DesenhoZpl.h"

#include <zint.h>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace labels {
namespace {

// No picture side beyond this many dots: 8 inches at 600 dpi, more than any label of ours.
constexpr int kMaiorLado = 4800;

// The scalable fonts: a bold condensed sans close to the printer's font 0, and a monospace
// for the barcodes' interpretation lines.
constexpr const char* kArquivoFonte =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
constexpr const char* kArquivoFonteLegivel = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Font 0 is scalable from 10 dots high and wide: smaller sizes are drawn at 10. This also
// bounds what the font engine is asked for: it crashes rasterising a glyph stretched a
// thousandfold over one or two dots.
constexpr int kMenorFonte = 10;

// Font 0's glyphs: capitals take this share of the field's height, from its top down to the
// baseline; a character is this share of the width of the DejaVu one.
constexpr double kAlturaMaiusculas = 0.75;
constexpr double kAjusteLargura = 0.77;

QString familia(const char* arquivo, const QString& reserva) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(arquivo));
    const QStringList familias = QFontDatabase::applicationFontFamilies(id);
    return familias.isEmpty() ? reserva : familias.first();
}

const QString& familiaTexto() {
    static const QString nome = familia(kArquivoFonte, QStringLiteral("DejaVu Sans"));
    return nome;
}

const QString& familiaLegivel() {
    static const QString nome = familia(kArquivoFonteLegivel, QStringLiteral("DejaVu Sans Mono"));
    return nome;
}

// Font 0's default height for the resolution when neither ^A nor ^CF gave one: 9 points.
int alturaPadrao(int dpi) {
    return std::max(kMenorFonte, dpi * 9 / 72);
}

double graus(OrientacaoZpl o) {
    switch (o) {
        case OrientacaoZpl::Rotacionada:
            return 90;
        case OrientacaoZpl::Invertida:
            return 180;
        case OrientacaoZpl::Base:
            return 270;
        case OrientacaoZpl::Normal:
            break;
    }
    return 0;
}

// Puts the painter at the top-left corner of a box of largura x altura drawn with orientacao,
// whose rotated bounding box has its top-left corner at origem.
void posicionar(QPainter& p, QPoint origem, OrientacaoZpl orientacao, double largura,
                double altura) {
    p.translate(origem);
    switch (orientacao) {
        case OrientacaoZpl::Rotacionada:
            p.translate(altura, 0);
            break;
        case OrientacaoZpl::Invertida:
            p.translate(largura, altura);
            break;
        case OrientacaoZpl::Base:
            p.translate(0, largura);
            break;
        case OrientacaoZpl::Normal:
            break;
    }
    p.rotate(graus(orientacao));
}

// The pen of a field: black, white, or inverting for ^FR.
void tinta(QPainter& p, const CampoZpl& campo) {
    p.setCompositionMode(campo.reverso ? QPainter::CompositionMode_Difference
                                       : QPainter::CompositionMode_SourceOver);
    const QColor cor = (campo.reverso || !campo.preto) ? Qt::white : Qt::black;
    p.setPen(cor);
    p.setBrush(cor);
}

// A text's font at the field's size, and how much wider than the font it is drawn.
struct FonteDesenho {
    QFont fonte;
    double escalaX = 1;
    double altura = 0;
    double base = 0;  // from the top of the line
};

FonteDesenho fonteDoCampo(const FonteZpl& f, int dpi) {
    FonteDesenho d;
    d.altura = std::clamp(f.altura > 0 ? f.altura : alturaPadrao(dpi), kMenorFonte, kMaiorLado);
    const double largura =
        f.largura > 0 ? std::clamp(f.largura, kMenorFonte, kMaiorLado) : d.altura;
    d.fonte = QFont(familiaTexto());
    d.fonte.setBold(true);
    d.fonte.setStretch(QFont::SemiCondensed);
    d.fonte.setHintingPreference(QFont::PreferNoHinting);
    QFont referencia = d.fonte;
    referencia.setPixelSize(100);
    const double maiusculas = QFontMetricsF(referencia).capHeight() / 100.0;
    d.fonte.setPixelSize(std::max(1, qRound(d.altura * kAlturaMaiusculas / maiusculas)));
    d.escalaX = kAjusteLargura * largura / d.altura;
    d.base = d.altura * kAlturaMaiusculas;
    return d;
}

// The lines of a ^FB block: words wrapped at its width ("\&" breaks a line), at most its
// line count; without a block, the text as one line.
QStringList linhasDoBloco(const QString& texto, const BlocoZpl& bloco, const QFontMetricsF& m,
                          double escalaX) {
    const QStringList paragrafos = texto.split(QStringLiteral("\\&"));
    if (bloco.largura <= 0) {
        return {paragrafos.join(QLatin1Char(' '))};
    }
    QStringList linhas;
    for (const QString& paragrafo : paragrafos) {
        QString linha;
        for (const QString& palavra : paragrafo.split(QLatin1Char(' '))) {
            const QString tentativa =
                linha.isEmpty() ? palavra : linha + QLatin1Char(' ') + palavra;
            if (!linha.isEmpty() && m.horizontalAdvance(tentativa) * escalaX > bloco.largura) {
                linhas << linha;
                linha = palavra;
            } else {
                linha = tentativa;
            }
        }
        linhas << linha;
    }
    if (linhas.size() > bloco.linhas) {
        linhas.resize(bloco.linhas);
    }
    return linhas;
}

QRect desenharTexto(QPainter& p, const CampoZpl& campo, int dpi) {
    const FonteDesenho f = fonteDoCampo(campo.fonte, dpi);
    p.setFont(f.fonte);
    const QFontMetricsF m(f.fonte);
    const QStringList linhas = linhasDoBloco(campo.dados, campo.bloco, m, f.escalaX);
    const double passo = f.altura + campo.bloco.espacoLinhas;
    double largura = campo.bloco.largura;
    if (largura <= 0) {
        largura = m.horizontalAdvance(linhas.value(0)) * f.escalaX;
    }
    const double altura = passo * linhas.size() - campo.bloco.espacoLinhas;
    tinta(p, campo);
    // ^FT puts the first line's baseline on the origin.
    const QPoint origem =
        campo.origemNaBase ? campo.origem - QPoint(0, qRound(f.base)) : campo.origem;
    posicionar(p, origem, campo.fonte.orientacao, largura, altura);
    p.scale(f.escalaX, 1);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const double ocupa = m.horizontalAdvance(linhas[i]) * f.escalaX;
        double x = 0;
        if (campo.bloco.justificacao == QLatin1Char('C')) {
            x = (largura - ocupa) / 2;
        } else if (campo.bloco.justificacao == QLatin1Char('R')) {
            x = largura - ocupa;
        }
        p.drawText(QPointF(x / f.escalaX, i * passo + f.base), linhas[i]);
    }
    return p.transform().mapRect(QRectF(0, 0, largura / f.escalaX, altura)).toAlignedRect();
}

// A box or circle: its outline (or all of it when the line fills it) as one path, so that an
// inverting field inverts each dot once.
QRect desenharGrafico(QPainter& p, const CampoZpl& campo) {
    const QRectF fora(campo.origem, QSizeF(campo.largura, campo.altura));
    const double t = campo.espessura;
    const QRectF dentro = fora.adjusted(t, t, -t, -t);
    QPainterPath caminho;
    caminho.setFillRule(Qt::OddEvenFill);
    if (campo.tipo == TipoCampoZpl::Circulo) {
        caminho.addEllipse(fora);
        if (dentro.isValid()) {
            caminho.addEllipse(dentro);
        }
    } else {
        const double raio = std::min(fora.width(), fora.height()) / 2 * campo.arredondamento / 8;
        caminho.addRoundedRect(fora, raio, raio);
        if (dentro.isValid()) {
            const double raioDentro = std::max(0.0, raio - t);
            caminho.addRoundedRect(dentro, raioDentro, raioDentro);
        }
    }
    tinta(p, campo);
    p.setPen(Qt::NoPen);
    p.drawPath(caminho);
    return fora.toAlignedRect();
}

struct SimboloZint {
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s{ZBarcode_Create(), &ZBarcode_Delete};
};

// QR code data carries its error correction and input mode first: "QA,text".
QString dadosQr(const QString& dados, int* correcao) {
    static const QString niveis = QStringLiteral("LMQH");
    if (dados.size() >= 3 && niveis.contains(dados[0].toUpper()) && dados[2] == QLatin1Char(',')) {
        *correcao = static_cast<int>(niveis.indexOf(dados[0].toUpper())) + 1;
        return dados.mid(3);
    }
    *correcao = 2;
    return dados;
}

int simbologiaZint(const CodigoBarrasZpl& c) {
    switch (c.simbologia) {
        case SimbologiaZpl::Code128:
            return c.automatico ? BARCODE_CODE128 : BARCODE_CODE128B;
        case SimbologiaZpl::Interleaved2de5:
            return BARCODE_C25INTER;
        case SimbologiaZpl::Ean13:
            return BARCODE_EANX;
        case SimbologiaZpl::QrCode:
            return BARCODE_QRCODE;
        case SimbologiaZpl::DataMatrix:
            return BARCODE_DATAMATRIX;
    }
    return BARCODE_CODE128B;
}

bool bidimensional(SimbologiaZpl s) {
    return s == SimbologiaZpl::QrCode || s == SimbologiaZpl::DataMatrix;
}

QRect desenharCodigo(QPainter& p, const CampoZpl& campo, QStringList* problemas) {
    if (campo.dados.isEmpty()) {
        return {};  // a printer prints nothing for a code without data, and reports nothing
    }
    const CodigoBarrasZpl& c = campo.codigo;
    SimboloZint zint;
    zint.s->symbology = simbologiaZint(c);
    zint.s->show_hrt = 0;
    zint.s->input_mode = UNICODE_MODE;
    QString dados = campo.dados;
    if (c.simbologia == SimbologiaZpl::QrCode) {
        dados = dadosQr(dados, &zint.s->option_1);
    } else if (c.simbologia == SimbologiaZpl::DataMatrix) {
        zint.s->option_3 = DM_SQUARE;  // the printer picks square symbols unless told otherwise
    }
    const QByteArray bytes = dados.toUtf8();
    if (ZBarcode_Encode(zint.s.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                        static_cast<int>(bytes.size())) >= ZINT_ERROR ||
        ZBarcode_Buffer_Vector(zint.s.get(), 0) >= ZINT_ERROR) {
        if (problemas) {
            *problemas << QStringLiteral("barcode at %1,%2 not drawn (\"%3\"): %4")
                              .arg(campo.origem.x())
                              .arg(campo.origem.y())
                              .arg(campo.dados, QString::fromLatin1(zint.s->errtxt));
        }
        return {};
    }
    // zint draws a module as two units; its bars may start after a quiet zone.
    const zint_vector* vetor = zint.s->vector;
    double xMin = vetor->width, yMin = vetor->height;
    for (const zint_vector_rect* r = vetor->rectangles; r; r = r->next) {
        xMin = std::min<double>(xMin, r->x);
        yMin = std::min<double>(yMin, r->y);
    }
    const double escala = c.modulo / (2.0 * zint.s->scale);
    const bool matriz = bidimensional(c.simbologia);
    const double larguraBarras = zint.s->width * c.modulo;
    const double alturaBarras = matriz ? zint.s->rows * c.modulo : c.altura;
    const bool legivel = !matriz && c.linhaLegivel;
    // The interpretation line: digits 7.5 modules high, 2.5 modules away from the bars.
    QFont fonte(familiaLegivel());
    fonte.setPixelSize(std::max(8, c.modulo * 10));
    const QFontMetricsF metricas(fonte);
    const double afastamento = 2.5 * c.modulo;
    const double alturaLegivel =
        legivel ? afastamento + metricas.capHeight() + metricas.descent() : 0;
    const double alturaTotal = alturaBarras + alturaLegivel;
    const double topoBarras = legivel && c.linhaAcima ? alturaLegivel : 0;
    // ^FT puts the bars' bottom on the origin.
    const QPoint origem = campo.origemNaBase
                              ? campo.origem - QPoint(0, qRound(topoBarras + alturaBarras))
                              : campo.origem;
    tinta(p, campo);
    p.setPen(Qt::NoPen);
    posicionar(p, origem, c.orientacao, larguraBarras, alturaTotal);
    for (const zint_vector_rect* r = vetor->rectangles; r; r = r->next) {
        const double x = (r->x - xMin) * escala;
        if (matriz) {
            p.drawRect(QRectF(x, topoBarras + (r->y - yMin) * escala, r->width * escala,
                              r->height * escala));
        } else {
            p.drawRect(QRectF(x, topoBarras, r->width * escala, alturaBarras));
        }
    }
    if (legivel) {
        p.setPen(p.brush().color());
        p.setFont(fonte);
        const double base = (c.linhaAcima ? 0 : alturaBarras + afastamento) + metricas.capHeight();
        const double x = (larguraBarras - metricas.horizontalAdvance(campo.dados)) / 2;
        p.drawText(QPointF(x, base), campo.dados);
    }
    return p.transform().mapRect(QRectF(0, 0, larguraBarras, alturaTotal)).toAlignedRect();
}

int lado(int dots, double polegadas, int dpi) {
    return std::clamp(dots > 0 ? dots : qRound(polegadas * dpi), 1, kMaiorLado);
}

}  // namespace

QImage DesenharRotuloZpl(const RotuloZpl& rotulo, int dpi, QStringList* problemas,
                         std::vector<QRect>* areas) {
    QImage imagem(lado(rotulo.largura, 4, dpi), lado(rotulo.altura, 6, dpi),
                  QImage::Format_Grayscale8);
    imagem.fill(Qt::white);
    const int pontosPorMetro = qRound(dpi / 0.0254);
    imagem.setDotsPerMeterX(pontosPorMetro);
    imagem.setDotsPerMeterY(pontosPorMetro);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    for (const CampoZpl& campo : rotulo.campos) {
        p.save();
        QRect area;
        switch (campo.tipo) {
            case TipoCampoZpl::Texto:
                area = desenharTexto(p, campo, dpi);
                break;
            case TipoCampoZpl::Caixa:
            case TipoCampoZpl::Circulo:
                area = desenharGrafico(p, campo);
                break;
            case TipoCampoZpl::CodigoBarras:
                area = desenharCodigo(p, campo, problemas);
                break;
        }
        p.restore();
        if (areas) {
            areas->push_back(area);
        }
    }
    return imagem;
}

std::vector<QImage> DesenharZpl(const QByteArray& zpl, int dpi, QStringList* problemas) {
    std::vector<QImage> imagens;
    for (const RotuloZpl& rotulo : LerZpl(zpl)) {
        imagens.push_back(DesenharRotuloZpl(rotulo, dpi, problemas));
    }
    return imagens;
}

QStringList GravarPngZpl(const QByteArray& zpl, int dpi, const QString& arquivoPng) {
    const std::vector<RotuloZpl> rotulos = LerZpl(zpl);
    if (rotulos.empty()) {
        throw std::runtime_error("no label format (^XA ... ^XZ) in the ZPL");
    }
    const QFileInfo destino(arquivoPng);
    QStringList problemas;
    for (std::size_t i = 0; i < rotulos.size(); ++i) {
        const QString arquivo = i == 0 ? arquivoPng
                                       : destino.dir().filePath(QStringLiteral("%1-%2.%3")
                                                                    .arg(destino.completeBaseName())
                                                                    .arg(i + 1)
                                                                    .arg(destino.suffix()));
        if (!DesenharRotuloZpl(rotulos[i], dpi, &problemas).save(arquivo, "PNG")) {
            throw std::runtime_error((QStringLiteral("cannot write ") + arquivo).toStdString());
        }
        for (const QString& comando : rotulos[i].ignorados) {
            problemas << QStringLiteral("command %1 skipped").arg(comando);
        }
    }
    return problemas;
}

int DpiDaResolucao(const QString& resolucao) {
    if (resolucao == QLatin1String("2")) {
        return 300;
    }
    return resolucao == QLatin1String("3") ? 600 : 203;
}

}  // namespace labels
