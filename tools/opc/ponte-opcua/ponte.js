'use strict';
// The OPC library's bridge to one OPC UA server, on node-opcua's client. One JSON object a
// line on standard input, one answer a line on standard output, one request at a time; the
// requests and answers are those of tools/opc/ContratoOpcUa.h. Ends when its standard
// input closes.

const responder = process.stdout.write.bind(process.stdout);
for (const nivel of ['log', 'info', 'warn', 'debug']) {
    console[nivel] = console.error;  // standard output carries only the answers
}

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const opcua = require('node-opcua');

// The server asked for (the "conectar" request); its session is opened again when lost.
let conexao = null;
let cliente = null;
let sessao = null;

class FalhaPonte extends Error {}

// The station's certificates: its own, made on first use, and the servers' it trusts. A server
// certificate it does not know is put in the rejected folder and refused, never trusted.
class Certificados extends opcua.OPCUACertificateManager {
    constructor(pasta) {
        super({ rootFolder: pasta, automaticallyAcceptUnknownCertificate: false });
        this.recusado = null;
    }

    async rejectCertificate(certificado) {
        await super.rejectCertificate(certificado);
        this.recusado = certificado;
    }

    // The file in the rejected folder that holds the refused certificate.
    arquivoRecusado() {
        const impressao = crypto.createHash('sha1').update(this.recusado).digest('hex');
        const nome = fs.readdirSync(this.rejectedFolder)
            .find((arquivo) => arquivo.toLowerCase().includes(`[${impressao}]`));
        return path.join(this.rejectedFolder, nome || `*[${impressao}].pem`);
    }
}

async function desconectar() {
    const [c, s] = [cliente, sessao];
    cliente = null;
    sessao = null;
    if (s) {
        await s.close().catch(() => {});
    }
    if (c) {
        await c.disconnect().catch(() => {});
        await c.clientCertificateManager.dispose().catch(() => {});
    }
}

function identidade() {
    if (!conexao.usuario) {
        return { type: opcua.UserTokenType.Anonymous };
    }
    return { type: opcua.UserTokenType.UserName, userName: conexao.usuario,
             password: conexao.senha };
}

async function abrirSessao() {
    const { endpoint, seguranca } = conexao;
    // Read again at every session: a certificate moved to the trusted folder counts at once.
    const certificados = new Certificados(conexao.pki);
    await certificados.initialize();
    const novo = opcua.OPCUAClient.create({
        applicationName: 'Orvex station',
        clientCertificateManager: certificados,
        securityMode: opcua.MessageSecurityMode[seguranca],
        securityPolicy: seguranca === 'None' ? opcua.SecurityPolicy.None
                                             : opcua.SecurityPolicy.Basic256Sha256,
        endpointMustExist: false,
        keepSessionAlive: true,
        connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 500 },
    });
    try {
        await novo.connect(endpoint);
    } catch (erro) {
        await certificados.dispose().catch(() => {});
        if (certificados.recusado) {
            throw new FalhaPonte(`${endpoint} is not trusted: its certificate was put in ${
                certificados.arquivoRecusado()}; to trust this server, move that file to ${
                certificados.trustedFolder}`);
        }
        throw new FalhaPonte(`cannot reach ${endpoint}: ${erro.message}`);
    }
    try {
        sessao = await novo.createSession(identidade());
    } catch (erro) {
        await novo.disconnect().catch(() => {});
        await certificados.dispose().catch(() => {});
        const quem = conexao.usuario ? ` of the user ${conexao.usuario}` : '';
        throw new FalhaPonte(`${endpoint} refused the session${quem}: ${erro.message}`);
    }
    cliente = novo;
    // A connection that breaks ends the session; the next request opens a new one.
    novo.on('connection_lost', () => {
        if (cliente === novo) {
            desconectar();
        }
    });
}

async function exigirSessao() {
    if (!sessao) {
        if (!conexao) {
            throw new FalhaPonte('no session: connect first');
        }
        await abrirSessao();
    }
    return sessao;
}

function exigirBom(statusCode, oque) {
    if (statusCode.isNot(opcua.StatusCodes.Good)) {
        throw new FalhaPonte(`${oque}: ${statusCode.name}`);
    }
}

// The built-in data type of a node's DataType attribute (ns=0 numeric ids), by name.
function nomeDoTipo(nodeId) {
    const nome = nodeId.namespace === 0 ? opcua.DataType[nodeId.value] : undefined;
    if (typeof nome !== 'string') {
        throw new FalhaPonte(`data type ${nodeId.toString()} is not supported`);
    }
    return nome;
}

const kInteiros = new Set(['Boolean', 'SByte', 'Byte', 'Int16', 'UInt16', 'Int32', 'UInt32',
                           'Int64', 'UInt64']);

// A read variant as the library's value: empty, integer, real or text.
function valorDaVariante(variante) {
    if (variante.arrayType !== opcua.VariantArrayType.Scalar) {
        throw new FalhaPonte('an array value is not supported');
    }
    const nome = opcua.DataType[variante.dataType];
    const v = variante.value;
    if (variante.dataType === opcua.DataType.Null || v === null || v === undefined) {
        return { tipo: 'vazio' };
    }
    if (nome === 'Boolean') {
        return { tipo: 'inteiro', valor: v ? 1 : 0 };
    }
    if (nome === 'Int64' || nome === 'UInt64') {
        return { tipo: 'inteiro', valor: Number(opcua.coerceInt64toInt32(v)) };
    }
    if (kInteiros.has(nome)) {
        return { tipo: 'inteiro', valor: v };
    }
    if (nome === 'Float' || nome === 'Double') {
        return { tipo: 'real', valor: v };
    }
    if (nome === 'String') {
        return { tipo: 'texto', valor: v };
    }
    if (nome === 'LocalizedText') {
        return { tipo: 'texto', valor: v.text || '' };
    }
    throw new FalhaPonte(`a value of type ${nome} is not supported`);
}

// The written text as a variant of the node's own data type.
function varianteDoTexto(tipo, texto) {
    const dataType = opcua.DataType[tipo];
    if (tipo === 'String') {
        return { dataType, value: texto };
    }
    const numero = Number(texto);
    if (texto.trim() === '' || !Number.isFinite(numero)) {
        throw new FalhaPonte(`"${texto}" is not a value of type ${tipo}`);
    }
    if (tipo === 'Float' || tipo === 'Double') {
        return { dataType, value: numero };
    }
    if (!Number.isInteger(numero) || !kInteiros.has(tipo)) {
        throw new FalhaPonte(`"${texto}" is not a value of type ${tipo}`);
    }
    if (tipo === 'Boolean') {
        return { dataType, value: numero !== 0 };
    }
    if (tipo === 'Int64' || tipo === 'UInt64') {
        return { dataType, value: opcua.coerceInt64(numero) };
    }
    return { dataType, value: numero };
}

const pedidos = {
    async conectar(pedido) {
        if (!['None', 'Sign', 'SignAndEncrypt'].includes(pedido.seguranca)) {
            throw new FalhaPonte(`unknown message security "${pedido.seguranca}"`);
        }
        conexao = pedido;
        await desconectar();
        await abrirSessao();
        return {};
    },

    async listar() {
        const nomes = [];
        const sessaoAberta = await exigirSessao();
        const raiz = await sessaoAberta.browse(opcua.makeNodeId(opcua.ObjectIds.ObjectsFolder));
        exigirBom(raiz.statusCode, 'browse');
        for (const ref of raiz.references || []) {
            if (ref.nodeId.namespace === 0) {
                continue;  // the server's own objects
            }
            if (ref.nodeClass === opcua.NodeClass.Variable) {
                nomes.push(ref.browseName.name);
                continue;
            }
            const filhos = await sessaoAberta.browse(ref.nodeId);
            for (const filho of filhos.references || []) {
                if (filho.nodeClass === opcua.NodeClass.Variable) {
                    nomes.push(filho.browseName.name);
                }
            }
        }
        return { nomes };
    },

    async verificar(pedido) {
        const sessaoAberta = await exigirSessao();
        const lido = await sessaoAberta.read({
            nodeId: pedido.no, attributeId: opcua.AttributeIds.DataType });
        exigirBom(lido.statusCode, `the node ${pedido.no}`);
        return { tipo: nomeDoTipo(lido.value.value) };
    },

    async ler(pedido) {
        const sessaoAberta = await exigirSessao();
        const lido = await sessaoAberta.read({
            nodeId: pedido.no, attributeId: opcua.AttributeIds.Value, maxAge: 0 });
        exigirBom(lido.statusCode, `reading ${pedido.no}`);
        const quando = lido.sourceTimestamp || lido.serverTimestamp || new Date();
        return { ...valorDaVariante(lido.value), origemMs: quando.getTime() };
    },

    async escrever(pedido) {
        const sessaoAberta = await exigirSessao();
        const estado = await sessaoAberta.write({
            nodeId: pedido.no, attributeId: opcua.AttributeIds.Value,
            value: { value: varianteDoTexto(pedido.tipo, String(pedido.valor)) } });
        exigirBom(estado, `writing ${pedido.no}`);
        return {};
    },
};

async function atender(linha) {
    let pedido;
    try {
        pedido = JSON.parse(linha);
    } catch (erro) {
        return { ok: false, erro: 'the request is not JSON' };
    }
    const atendimento = pedidos[pedido.pedido];
    if (typeof atendimento !== 'function') {
        return { ok: false, erro: `unknown request "${pedido.pedido}"` };
    }
    try {
        return { ok: true, ...(await atendimento(pedido)) };
    } catch (erro) {
        if (!(erro instanceof FalhaPonte)) {
            await desconectar();  // the session broke under the request
        }
        return { ok: false, erro: erro.message };
    }
}

let fila = Promise.resolve();
const entrada = readline.createInterface({ input: process.stdin });
entrada.on('line', (linha) => {
    fila = fila.then(() => atender(linha)).then((resposta) => {
        responder(JSON.stringify(resposta) + '\n');
    });
});
entrada.on('close', () => {
    fila.then(desconectar).finally(() => process.exit(0));
});
