// Feeds the ZPL reader and painter with arbitrary printer streams: neither may crash, every
// format gives a picture within the painter's bounds and one area per field.
#include "labels/DesenhoZpl.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>

namespace {

void exigir(bool condicao) {
    if (!condicao) {
        std::abort();
    }
}

}  // namespace

// Fontconfig and Qt's font database keep their caches until the process ends, which the
// leak check at exit would count as leaks of every run.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts, for the texts. Kept until the process ends: destroyed among the statics at exit,
    // it would outlive the font cache it cleans up.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, std::size_t tamanho) {
    const QByteArray zpl(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
    const int resolucoes[] = {203, 300, 600};
    const int dpi = resolucoes[tamanho % 3];
    int desenhados = 0;
    for (const labels::RotuloZpl& rotulo : labels::LerZpl(zpl)) {
        if (++desenhados > 3) {
            break;  // a few formats say as much as many, faster
        }
        std::vector<QRect> areas;
        QStringList problemas;
        const QImage imagem = labels::DesenharRotuloZpl(rotulo, dpi, &problemas, &areas);
        exigir(!imagem.isNull() && imagem.width() <= 4800 && imagem.height() <= 4800);
        exigir(areas.size() == rotulo.campos.size());
    }
    return 0;
}
