'use strict';
// The OPC UA face of the PLC simulator (tools/opc/SimuladorPlc): an OPC UA server whose
// variables are the simulator's tags, each read and write passed on to the simulator over its
// loopback line protocol, so the handshake and the faults stay the simulator's own.
//
//   node plc-simulado.js --plc-port N --server NAME --port N --write-tag NAME --text-tag NAME
//                        [--security None|Sign|SignAndEncrypt --pki DIR]
//                        [--user NAME --password-file FILE]
//
// With --security Sign or SignAndEncrypt it serves only that message security, on the policy
// Basic256Sha256, with its certificate made on first use in the PKI folder DIR (own/certs);
// it accepts any client's certificate, since it plays a PLC for tests and the demo. With
// --user it takes only that user name with the password held in FILE (its first line), and
// no anonymous session.
//
// The station's tag (--write-tag) is an Int16, so the station's text "1" is written as the
// number; the identifier (--text-tag) a String, as the simulator holds it; the read tags take
// any type (BaseDataType), since a faulty PLC may put text where a character code belongs.
// Prints "ready opc.tcp://127.0.0.1:N" once it serves, and ends when its standard input
// closes or the simulator goes away.

for (const nivel of ['log', 'info', 'warn', 'debug']) {
    console[nivel] = console.error;  // standard output carries only the ready line
}

const fs = require('fs');
const net = require('net');
const opcua = require('node-opcua');

function argumentoOpcional(nome) {
    const i = process.argv.indexOf(nome);
    if (i >= 0 && i + 1 >= process.argv.length) {
        throw new Error(`missing the value of ${nome}`);
    }
    return i < 0 ? undefined : process.argv[i + 1];
}

function argumento(nome) {
    const valor = argumentoOpcional(nome);
    if (valor === undefined) {
        throw new Error(`missing ${nome}`);
    }
    return valor;
}

// The server's options for the message security and the users it serves.
async function opcoesSeguranca() {
    const modo = argumentoOpcional('--security') || 'None';
    if (!['None', 'Sign', 'SignAndEncrypt'].includes(modo)) {
        throw new Error(`--security is None, Sign or SignAndEncrypt, not "${modo}"`);
    }
    const opcoes = modo === 'None'
        ? { securityModes: [opcua.MessageSecurityMode.None],
            securityPolicies: [opcua.SecurityPolicy.None] }
        : { securityModes: [opcua.MessageSecurityMode[modo]],
            securityPolicies: [opcua.SecurityPolicy.Basic256Sha256] };
    const pki = argumentoOpcional('--pki');
    if (pki !== undefined) {
        opcoes.serverCertificateManager = new opcua.OPCUACertificateManager({
            rootFolder: pki, automaticallyAcceptUnknownCertificate: true });
        await opcoes.serverCertificateManager.initialize();
    } else if (modo !== 'None') {
        throw new Error(`--security ${modo} wants --pki`);
    }
    const usuario = argumentoOpcional('--user');
    if (usuario === undefined) {
        return { ...opcoes, allowAnonymous: true };
    }
    const senha = fs.readFileSync(argumento('--password-file'), 'utf8').split(/\r?\n/)[0];
    return {
        ...opcoes,
        allowAnonymous: false,
        userManager: { isValidUser: (nome, dada) => nome === usuario && dada === senha },
    };
}

// One request at a time to the simulator; ITEMS answers a count line and then the names.
class LinhaPlc {
    constructor(porta) {
        this.socket = net.connect(porta, '127.0.0.1');
        this.entrada = '';
        this.esperando = [];  // readers waiting for a line
        this.prontas = [];    // lines no reader waited for yet
        this.fila = Promise.resolve();
        this.socket.setEncoding('latin1');
        this.socket.on('data', (dados) => {
            this.entrada += dados;
            for (let fim = this.entrada.indexOf('\n'); fim >= 0; fim = this.entrada.indexOf('\n')) {
                const linha = this.entrada.slice(0, fim).replace(/\r$/, '');
                this.entrada = this.entrada.slice(fim + 1);
                const proximo = this.esperando.shift();
                if (proximo) {
                    proximo(linha);
                } else {
                    this.prontas.push(linha);
                }
            }
        });
        this.socket.on('close', () => process.exit(0));
        this.socket.on('error', (erro) => {
            console.error(`the PLC simulator: ${erro.message}`);
            process.exit(1);
        });
    }

    linha() {
        if (this.prontas.length > 0) {
            return Promise.resolve(this.prontas.shift());
        }
        return new Promise((resolver) => this.esperando.push(resolver));
    }

    pedir(texto) {
        const resposta = this.fila.then(async () => {
            this.socket.write(texto + '\n');
            const primeira = await this.linha();
            if (texto !== 'ITEMS' || !primeira.startsWith('OK ')) {
                return [primeira];
            }
            const nomes = [];
            for (let n = Number(primeira.slice(3)); n > 0; --n) {
                nomes.push(await this.linha());
            }
            return [primeira, ...nomes];
        });
        this.fila = resposta.catch(() => {});
        return resposta;
    }
}

// 100 ns intervals from 1601-01-01 to 1970-01-01.
const kEpocaUnixEmHorarioArquivo = 116444736000000000n;

// A READ answer as a data value of a tag of type `tipo`: integers as Int16, texts as String;
// an empty tag as no value where any type goes, else as the type's zero; a failed read as a
// bad status.
function valorLido(resposta, tipo) {
    const partes = resposta.split(' ');
    if (partes.length < 2 || !['E', 'I', 'R', 'S'].includes(partes[0])) {
        return new opcua.DataValue({ statusCode: opcua.StatusCodes.BadCommunicationError });
    }
    const horario = new Date(Number((BigInt(partes[1]) - kEpocaUnixEmHorarioArquivo) / 10000n));
    const texto = partes.slice(2).join(' ');
    const valores = {
        E: tipo === 'BaseDataType' ? { dataType: opcua.DataType.Null }
           : { dataType: opcua.DataType[tipo], value: tipo === 'String' ? '' : 0 },
        I: { dataType: opcua.DataType.Int16, value: Number(texto) },
        R: { dataType: opcua.DataType.Double, value: Number(texto) },
        S: { dataType: opcua.DataType.String, value: texto },
    };
    return new opcua.DataValue({
        value: valores[partes[0]],
        sourceTimestamp: horario,
        serverTimestamp: new Date(),
    });
}

function tipoDaTag(nome) {
    if (nome === argumento('--write-tag')) {
        return 'Int16';
    }
    return nome === argumento('--text-tag') ? 'String' : 'BaseDataType';
}

async function principal() {
    const plc = new LinhaPlc(Number(argumento('--plc-port')));
    const [saudacao] = await plc.pedir('HELLO ' + argumento('--server'));
    if (saudacao !== 'OK') {
        throw new Error('the PLC simulator does not serve ' + argumento('--server'));
    }
    const [, ...nomes] = await plc.pedir('ITEMS');

    const servidor = new opcua.OPCUAServer({
        port: Number(argumento('--port')),
        hostname: '127.0.0.1',
        ...(await opcoesSeguranca()),
        buildInfo: { productName: 'PLC simulado' },
    });
    await servidor.initialize();
    const espaco = servidor.engine.addressSpace;
    const ns = espaco.getOwnNamespace();
    const pasta = ns.addFolder(espaco.rootFolder.objects, { browseName: 'PLC' });
    for (const nome of nomes) {
        // A tag the simulator refuses to add is one this PLC lacks.
        const [adicao] = await plc.pedir('ADD ' + nome);
        if (!adicao.startsWith('OK ')) {
            continue;
        }
        const item = adicao.slice(3);
        const tipo = tipoDaTag(nome);
        const variavel = ns.addVariable({
            organizedBy: pasta,
            browseName: nome,
            nodeId: `s=${nome}`,
            dataType: tipo,
            accessLevel: 'CurrentRead | CurrentWrite',
            userAccessLevel: 'CurrentRead | CurrentWrite',
        });
        variavel.bindVariable({
            refreshFunc: (pronto) => {
                plc.pedir('READ ' + item).then(
                    ([resposta]) => pronto(null, valorLido(resposta, tipo)),
                    (erro) => pronto(erro));
            },
            set: (v, pronto) => {
                const conteudo = v.dataType === opcua.DataType.String ? `S ${v.value}`
                                                                      : `I ${Math.trunc(v.value)}`;
                plc.pedir(`WRITE ${item} ${conteudo}`).then(
                    ([resposta]) => pronto(null, resposta === 'OK' ? opcua.StatusCodes.Good
                                                                   : opcua.StatusCodes.BadNotWritable),
                    (erro) => pronto(erro));
            },
        }, true);
    }
    await servidor.start();
    process.stdout.write(`ready opc.tcp://127.0.0.1:${servidor.endpoints[0].port}\n`);
    process.stdin.on('end', () => servidor.shutdown(0).then(() => process.exit(0)));
    process.stdin.resume();
}

principal().catch((erro) => {
    console.error(`plc-simulado: ${erro.message}`);
    process.exit(1);
});
