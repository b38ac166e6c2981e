// One station booking boxes through the lot step, as a process of its own: opens the ERP
// stand-in (a file or a server's database), books pre-labels [first, first + count) of the demo's
// export order with varying net weights, and exits 0 when every box was booked.
//   estacao_lote <database file or postgresql:// URI> <first pre-label> <count> <production day>
#include "CaixaLote.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "reading/LoteSeparacao.h"

#include <QString>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: estacao_lote <file> <first> <count> <day>\n");
        return 2;
    }
    try {
        const auto conexao = erpdb::conectar(QString::fromLocal8Bit(argv[1]),
                                             QString::fromUtf16(erpdb::usuarioTeste));
        engine::Database banco(QStringLiteral("Data_Base"));
        banco.setHandle(conexao.get());
        const double primeira = QString::fromLatin1(argv[2]).toDouble();
        const int quantidade = QString::fromLatin1(argv[3]).toInt();
        const double dia = QString::fromLatin1(argv[4]).toDouble();
        reading::LoteSeparacao lote;
        engine::Query semDetalhes{host::kBancoDados};
        for (int i = 0; i < quantidade; ++i) {
            // 12.345 to 19.011 kg, a different weight sequence per station.
            const double peso = 12.345 + ((i + static_cast<int>(primeira)) % 7) * 1.111;
            reading::DadosCaixa caixa = caixaDaExportacao(primeira + i, peso, dia);
            lote.AcumularLoteSeparacao(caixa, semDetalhes);
            if (!caixa.vERRO.isEmpty()) {
                std::fprintf(stderr, "box %d: %s\n", i, qPrintable(caixa.vERRO));
                return 1;
            }
        }
        banco.setHandle(nullptr);
    } catch (const std::exception& falha) {
        std::fprintf(stderr, "station failed: %s\n", falha.what());
        return 1;
    }
    return 0;
}
