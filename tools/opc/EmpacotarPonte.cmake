# Bundles the OPC UA bridge's two scripts, each with node-opcua and everything it loads, into
# one file apiece with esbuild (pinned in the bridge's package.json), and copies beside them the
# standard nodeset the PLC's server loads from its own folder.
# Usage: cmake -DPASTA=<the bridge's folder> -DSAIDA=<output folder> -P EmpacotarPonte.cmake
set(esbuild ${PASTA}/node_modules/.bin/esbuild)
set(nodeset ${PASTA}/node_modules/node-opcua-nodesets/nodesets/Opc.Ua.NodeSet2.xml)
if(NOT EXISTS ${esbuild} OR NOT EXISTS ${nodeset})
    message(FATAL_ERROR "the OPC UA bridge's packages are not installed: npm ci in ${PASTA}")
endif()
foreach(script ponte.js plc-simulado.js)
    execute_process(
        COMMAND ${esbuild} ${script} --bundle --platform=node --target=node18
                --log-level=warning --outfile=${SAIDA}/${script}
        WORKING_DIRECTORY ${PASTA}
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# Touched: the copy keeps the package's old time, which would leave the bundle always stale.
file(COPY ${nodeset} DESTINATION ${SAIDA}/nodesets)
file(TOUCH ${SAIDA}/nodesets/Opc.Ua.NodeSet2.xml)
