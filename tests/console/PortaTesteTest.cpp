/*
 * Checks console::PortIsOpen against a local QTcpServer: true while it listens, false after it
 * closes or when the host is not an address. Also checks that kPortaTeste is 9095.
 */
#include "console/PortaTeste.h"

#include <gtest/gtest.h>
#include <QTcpServer>

namespace {

TEST(PortIsOpen, TrueOnlyWhileSomethingListens) {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    const quint16 porta = servidor.serverPort();
    EXPECT_TRUE(console::PortIsOpen(porta, QStringLiteral("127.0.0.1")));
    servidor.close();
    EXPECT_FALSE(console::PortIsOpen(porta, QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(console::PortIsOpen(porta, QStringLiteral("endereco invalido")));
}

TEST(PortIsOpen, TheTestPortIsFixed) {
    EXPECT_EQ(console::kPortaTeste, 9095);
}

}  // namespace
