'use strict';
// The OPC library's bridge to one OPC UA server, on node-opcua's client. One JSON object a
// line on standard input, one answer a line on standard output, one request at a time; the
// requests and answers are those of tools/opc/ContratoPonteOpcUa.h. Ends when its standard
// input closes.

const responder = process.stdout.write.bind(process.stdout);
for (const nivel of ['log', 'info', 'warn', 'debug']) {
    console[nivel] = console.error;  // standard output carries only the answers
}

const readline = require('readline');
const opcua = require('node-opcua');

let endpoint = null;  // the server asked for; its session is opened again when lost
let cliente = null;
let sessao = null;

class FalhaPonte extends Error {}

async function desconectar() {
    const [c, s] = [cliente, sessao];
    cliente = null;
    sessao = null;
    if (s) {
        await s.close().catch(() => {});
    }
    if (c) {
        await c.disconnect().catch(() => {});
    }
}

async function abrirSessao() {
    const novo = opcua.OPCUAClient.create({
        applicationName: 'Orvex station',
        securityMode: opcua.MessageSecurityMode.None,
        securityPolicy: opcua.SecurityPolicy.None,
        endpointMustExist: false,
        keepSessionAlive: true,
        connectionStrategy: { maxRetry: 0, initialDelay: 100, maxDelay: 500 },
    });
    try {
        await novo.connect(endpoint);
    } catch (erro) {
        throw new FalhaPonte(`cannot reach ${endpoint}: ${erro.message}`);
    }
    try {
        sessao = await novo.createSession();
    } catch (erro) {
        await novo.disconnect().catch(() => {});
        throw new FalhaPonte(`${endpoint} refused the session: ${erro.message}`);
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
        if (!endpoint) {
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
        endpoint = pedido.endpoint;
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
