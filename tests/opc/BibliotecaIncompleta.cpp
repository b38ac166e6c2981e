// A WTClient.DLL without ReadOPCItem: every other entry point answers a fixed value, so a
// test can tell a resolved call from a missing one.

#include "devices/InterfaceOpc.h"

extern "C" {

int32_t ConnectOPC(const char*, const char*, int32_t) {
    return 7;
}
int32_t AddOPCGroup(int32_t, const char*, int32_t*, float*) {
    return 3;
}
int32_t NumberOfOPCItems(int32_t) {
    return 0;
}
int32_t GetOPCItemName(int32_t, int32_t, char*, int32_t) {
    return -1;
}
int32_t AddOPCItem(int32_t, int32_t, const char*) {
    return 11;
}
int32_t ConvertFileTimeToVBDate(const int64_t*, double*) {
    return 0;
}
int32_t WriteOPCItem(int32_t, int32_t, int32_t, const VarianteOpc*, int32_t) {
    return 0;
}
int32_t RemoveOPCItem(int32_t, int32_t, int32_t) {
    return 0;
}
int32_t RemoveOPCGroup(int32_t, int32_t) {
    return 0;
}
int32_t DisconnectOPC(int32_t) {
    return 0;
}
}
