#pragma once

#include <QObject>
#include <QString>

namespace console {

// The console's state, apart from its window: what the window shows and how it changes.
// The window only mirrors it. Belongs to the main thread.
class ModeloConsole : public QObject {
    Q_OBJECT

public:
    static inline const QString kTituloAsuan = QStringLiteral("Produção Automática - Asuan");
    static inline const QString kStatusParado = QStringLiteral("Parado");
    static inline const QString kStatusAguardandoInicio =
        QStringLiteral("Aguardando iniciar o processo...");

    explicit ModeloConsole(QObject* parent = nullptr);

    QString titulo() const { return m_titulo; }
    QString nomeEstacao() const { return m_nomeEstacao; }
    // The production date (a day count without time); 0 before the console is shown.
    double dataProducao() const { return m_dataProducao; }
    QString status() const { return m_status; }

    // The console is being shown: production date from the server's clock, the station's
    // name, status waiting for a start. A database error propagates.
    void aoMostrar();

signals:
    void alterado();

private:
    QString m_titulo = kTituloAsuan;
    QString m_nomeEstacao;
    double m_dataProducao = 0;
    QString m_status = kStatusParado;
};

}  // namespace console
