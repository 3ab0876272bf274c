// BlueZ over D-Bus through the desktop's bus library. That library is loaded on the first
// Bluetooth call, not linked: every program with an NXT link links these functions, and a
// command-line compile would otherwise load it, and the ten libraries it brings, and run their
// start-up code at each start, some 3 ms of a small compile's 30.
#include "platform/nxt/bluez_pairing.h"
#include "platform/system_library.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>

namespace platform::nxt {

namespace {

// Every library function this file calls, G_VARIANT_TYPE's and G_DBUS_CONNECTION's checks
// included.
#define VELTRA_GIO_CALLS(X)                                                                                  \
    X(g_bus_get_sync)                                                                                        \
    X(g_dbus_connection_call)                                                                                \
    X(g_dbus_connection_call_finish)                                                                         \
    X(g_dbus_connection_call_sync)                                                                           \
    X(g_dbus_connection_get_type)                                                                            \
    X(g_dbus_connection_register_object)                                                                     \
    X(g_dbus_connection_unregister_object)                                                                   \
    X(g_dbus_method_invocation_return_value)                                                                 \
    X(g_dbus_node_info_new_for_xml)                                                                          \
    X(g_dbus_node_info_unref)                                                                                \
    X(g_error_free)                                                                                          \
    X(g_main_context_iteration)                                                                              \
    X(g_main_context_new)                                                                                    \
    X(g_main_context_pop_thread_default)                                                                     \
    X(g_main_context_push_thread_default)                                                                    \
    X(g_main_context_unref)                                                                                  \
    X(g_object_unref)                                                                                        \
    X(g_source_attach)                                                                                       \
    X(g_source_set_callback)                                                                                 \
    X(g_source_unref)                                                                                        \
    X(g_timeout_source_new)                                                                                  \
    X(g_type_check_instance_cast)                                                                            \
    X(g_variant_get)                                                                                         \
    X(g_variant_iter_free)                                                                                   \
    X(g_variant_iter_next)                                                                                   \
    X(g_variant_lookup)                                                                                      \
    X(g_variant_lookup_value)                                                                                \
    X(g_variant_new)                                                                                         \
    X(g_variant_type_checked_)                                                                               \
    X(g_variant_unref)

// One pointer per listed function, typed from the library's own headers, so calls through the
// table are checked like direct ones.
struct CGioCalls {
#define VELTRA_GIO_POINTER(name) decltype(&::name) name = nullptr;
    VELTRA_GIO_CALLS(VELTRA_GIO_POINTER)
#undef VELTRA_GIO_POINTER
    bool bLoaded = false;
};

const CGioCalls& GioCalls() {
    // Runs once; a failed load is kept as well, so bLoaded then stays false until the program
    // ends. The pointers outlive the local library object and need the library to stay loaded.
    static const CGioCalls calls = [] {
        CGioCalls c;
        CSystemLibrary library("libgio-2.0.so.0");
#define VELTRA_GIO_LOOKUP(name) library.LookUp(#name, c.name);
        VELTRA_GIO_CALLS(VELTRA_GIO_LOOKUP)
#undef VELTRA_GIO_LOOKUP
        c.bLoaded = library.IsUsable();
        return c;
    }();
    return calls;
}

// From here on each call goes through the loaded library. Only SystemBus() makes the first call,
// and it answers no bus when the library is missing.
#define VELTRA_GIO_REDIRECT(name) GioCalls().name
// Inside its own expansion a macro name is not expanded again, so GioCalls().g_bus_get_sync names
// the member. The defines have to stand after the struct and the lookup, whose list would
// otherwise be rewritten too. A function newly called here needs an entry in the list and a
// define; without the define the call goes past the table and needs the library linked.
#define g_bus_get_sync VELTRA_GIO_REDIRECT(g_bus_get_sync)
#define g_dbus_connection_call VELTRA_GIO_REDIRECT(g_dbus_connection_call)
#define g_dbus_connection_call_finish VELTRA_GIO_REDIRECT(g_dbus_connection_call_finish)
#define g_dbus_connection_call_sync VELTRA_GIO_REDIRECT(g_dbus_connection_call_sync)
#define g_dbus_connection_get_type VELTRA_GIO_REDIRECT(g_dbus_connection_get_type)
#define g_dbus_connection_register_object VELTRA_GIO_REDIRECT(g_dbus_connection_register_object)
#define g_dbus_connection_unregister_object VELTRA_GIO_REDIRECT(g_dbus_connection_unregister_object)
#define g_dbus_method_invocation_return_value VELTRA_GIO_REDIRECT(g_dbus_method_invocation_return_value)
#define g_dbus_node_info_new_for_xml VELTRA_GIO_REDIRECT(g_dbus_node_info_new_for_xml)
#define g_dbus_node_info_unref VELTRA_GIO_REDIRECT(g_dbus_node_info_unref)
#define g_error_free VELTRA_GIO_REDIRECT(g_error_free)
#define g_main_context_iteration VELTRA_GIO_REDIRECT(g_main_context_iteration)
#define g_main_context_new VELTRA_GIO_REDIRECT(g_main_context_new)
#define g_main_context_pop_thread_default VELTRA_GIO_REDIRECT(g_main_context_pop_thread_default)
#define g_main_context_push_thread_default VELTRA_GIO_REDIRECT(g_main_context_push_thread_default)
#define g_main_context_unref VELTRA_GIO_REDIRECT(g_main_context_unref)
#define g_object_unref VELTRA_GIO_REDIRECT(g_object_unref)
#define g_source_attach VELTRA_GIO_REDIRECT(g_source_attach)
#define g_source_set_callback VELTRA_GIO_REDIRECT(g_source_set_callback)
#define g_source_unref VELTRA_GIO_REDIRECT(g_source_unref)
#define g_timeout_source_new VELTRA_GIO_REDIRECT(g_timeout_source_new)
#define g_type_check_instance_cast VELTRA_GIO_REDIRECT(g_type_check_instance_cast)
#define g_variant_get VELTRA_GIO_REDIRECT(g_variant_get)
#define g_variant_iter_free VELTRA_GIO_REDIRECT(g_variant_iter_free)
#define g_variant_iter_next VELTRA_GIO_REDIRECT(g_variant_iter_next)
#define g_variant_lookup VELTRA_GIO_REDIRECT(g_variant_lookup)
#define g_variant_lookup_value VELTRA_GIO_REDIRECT(g_variant_lookup_value)
#define g_variant_new VELTRA_GIO_REDIRECT(g_variant_new)
#define g_variant_type_checked_ VELTRA_GIO_REDIRECT(g_variant_type_checked_)
#define g_variant_unref VELTRA_GIO_REDIRECT(g_variant_unref)

// Limits the Pair call alone; the other calls get 5000. When it runs out the call ends with an
// error, which reaches OnPaired like any other answer.
constexpr int kPairTimeoutMsec = 30000;
// The object registered on the bus and the path given to RegisterAgent and UnregisterAgent must be
// the same, or the service would call an object that is not there.
constexpr char kAgentPath[] = "/org/veltra/pairing_agent";

// The bus library checks calls and replies against this description, so the out types here, 's'
// for the PIN code and 'u' for the passkey, must agree with what OnAgentCall returns.
const char kAgentXml[] = "<node><interface name='org.bluez.Agent1'>"
                         "<method name='Release'/>"
                         "<method name='RequestPinCode'><arg type='o' direction='in'/>"
                         "<arg type='s' direction='out'/></method>"
                         "<method name='DisplayPinCode'><arg type='o' direction='in'/>"
                         "<arg type='s' direction='in'/></method>"
                         "<method name='RequestPasskey'><arg type='o' direction='in'/>"
                         "<arg type='u' direction='out'/></method>"
                         "<method name='DisplayPasskey'><arg type='o' direction='in'/>"
                         "<arg type='u' direction='in'/><arg type='q' direction='in'/></method>"
                         "<method name='RequestConfirmation'><arg type='o' direction='in'/>"
                         "<arg type='u' direction='in'/></method>"
                         "<method name='RequestAuthorization'><arg type='o' direction='in'/></method>"
                         "<method name='AuthorizeService'><arg type='o' direction='in'/>"
                         "<arg type='s' direction='in'/></method>"
                         "<method name='Cancel'/>"
                         "</interface></node>";

// What the service knows of one device. strAdapter stays empty when the device names no adapter,
// and BluezRemovePairing then gives up.
struct Device {
    std::string strPath, strAdapter;
    bool bPaired = false;
};

// Null when the library is missing or the bus cannot be reached; callers must return then, before
// any other library call. Otherwise the caller holds a reference and releases it with
// g_object_unref on every way out.
GDBusConnection* SystemBus() {
    if (!GioCalls().bLoaded)
        return nullptr;
    GError* pError = nullptr;
    GDBusConnection* pBus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &pError);
    if (pError)
        g_error_free(pError);
    return pBus;
}

// The device object BlueZ keeps for the address.
bool FindDevice(GDBusConnection* pBus, const std::string& strAddress, Device& device) {
    // Asks the service for all its objects and searches them, as the address is a property and not
    // a key. False covers both a failed call and an unknown address, and leaves device as it was.
    GError* pError = nullptr;
    // The reply maps object paths to interface names, and those to property tables. Giving the
    // expected type turns a reply of another shape into an error, so the unpacking below can rely
    // on it.
    GVariant* pResult = g_dbus_connection_call_sync(
        pBus, "org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
        G_VARIANT_TYPE("(a{oa{sa{sv}}})"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &pError);
    if (!pResult) {
        g_error_free(pError);
        return false;
    }
    bool bFound = false;
    GVariantIter* pObjects = nullptr;
    g_variant_get(pResult, "(a{oa{sa{sv}}})", &pObjects);
    const char* pszPath = nullptr;
    GVariant* pInterfaces = nullptr;
    // bFound is tested first, so no further entry is fetched after a match. '&o' lends a pointer
    // into the reply, while '@' hands over a reference that has to be released in each round.
    while (!bFound && g_variant_iter_next(pObjects, "{&o@a{sa{sv}}}", &pszPath, &pInterfaces)) {
        GVariant* pProperties =
            g_variant_lookup_value(pInterfaces, "org.bluez.Device1", G_VARIANT_TYPE("a{sv}"));
        // Null for objects that are not devices, such as the adapters, which come in the same
        // list.
        if (pProperties) {
            const char* pszAddress = nullptr;
            // The comparison is exact, letter case included, so the caller's address must be
            // written as the service writes it.
            if (g_variant_lookup(pProperties, "Address", "&s", &pszAddress) && strAddress == pszAddress) {
                bFound = true;
                device.strPath = pszPath;
                // The lookup leaves the variable alone when the property is absent, so such a
                // device counts as not paired.
                gboolean bPaired = FALSE;
                g_variant_lookup(pProperties, "Paired", "b", &bPaired);
                device.bPaired = bPaired;
                const char* pszAdapter = nullptr;
                if (g_variant_lookup(pProperties, "Adapter", "&o", &pszAdapter))
                    device.strAdapter = pszAdapter;
            }
            g_variant_unref(pProperties);
        }
        g_variant_unref(pInterfaces);
    }
    // The iterator was allocated by g_variant_get and is freed here. The reply goes last, since
    // the lent paths point into it; what is kept was copied into strings before.
    g_variant_iter_free(pObjects);
    g_variant_unref(pResult);
    return bFound;
}

// Lives on BluezPair's stack and is reached by both callbacks through a raw pointer. That holds
// because BluezPair waits for bDone and takes the agent object off the bus before it returns.
struct PairState {
    const std::string* pPasskey;
    bool bDone = false;
    bool bOk = false;
    std::string strError;
};

// Answers the service's questions during a pairing, from within BluezPair's loop. Each branch must
// reply, as the service waits for it. A passkey "0042" goes out unchanged as a PIN code but as the
// number 42 for RequestPasskey; text that does not start with a number gives 0. The other methods
// declare no result and get an empty reply, which for RequestConfirmation and RequestAuthorization
// means yes.
void OnAgentCall(GDBusConnection*, const char*, const char*, const char*, const char* pszMethod, GVariant*,
                 GDBusMethodInvocation* pInvocation, gpointer pData) {
    auto* pState = static_cast<PairState*>(pData);
    std::string strMethod = pszMethod;
    if (strMethod == "RequestPinCode")
        g_dbus_method_invocation_return_value(pInvocation, g_variant_new("(s)", pState->pPasskey->c_str()));
    else if (strMethod == "RequestPasskey")
        g_dbus_method_invocation_return_value(
            pInvocation, g_variant_new("(u)", guint32(std::strtoul(pState->pPasskey->c_str(), nullptr, 10))));
    else
        g_dbus_method_invocation_return_value(pInvocation, nullptr);
}

// Ends the wait in BluezPair, whether the service answered, refused or the time ran out. Either a
// reply or an error comes back, so bOk is simply whether there is a reply.
void OnPaired(GObject* pSource, GAsyncResult* pResult, gpointer pData) {
    auto* pState = static_cast<PairState*>(pData);
    GError* pError = nullptr;
    GVariant* pReply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(pSource), pResult, &pError);
    pState->bOk = pReply != nullptr;
    if (pReply)
        g_variant_unref(pReply);
    if (pError) {
        // Copied now, as the text is freed with the error.
        pState->strError = pError->message;
        g_error_free(pError);
    }
    pState->bDone = true;
}

// Takes over the floating reference of pArguments, so callers pass a fresh g_variant_new and
// release nothing. The error's text is dropped; callers learn just whether a reply came.
bool CallAgentManager(GDBusConnection* pBus, const char* pszMethod, GVariant* pArguments) {
    GError* pError = nullptr;
    GVariant* pReply =
        g_dbus_connection_call_sync(pBus, "org.bluez", "/org/bluez", "org.bluez.AgentManager1", pszMethod,
                                    pArguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &pError);
    if (pError)
        g_error_free(pError);
    if (pReply)
        g_variant_unref(pReply);
    return pReply != nullptr;
}

gboolean OnSearchOver(gpointer pData) {
    *static_cast<bool*>(pData) = true;
    // Removes the timer from its context, so it fires once.
    return G_SOURCE_REMOVE;
}

// The adapter every search and pairing uses: the first the service lists.
std::string FirstAdapter(GDBusConnection* pBus) {
    // Empty when the service cannot be asked or lists no adapter.
    GError* pError = nullptr;
    GVariant* pResult = g_dbus_connection_call_sync(
        pBus, "org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
        G_VARIANT_TYPE("(a{oa{sa{sv}}})"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &pError);
    if (!pResult) {
        g_error_free(pError);
        return "";
    }
    std::string strAdapter;
    GVariantIter* pObjects = nullptr;
    g_variant_get(pResult, "(a{oa{sa{sv}}})", &pObjects);
    const char* pszPath = nullptr;
    GVariant* pInterfaces = nullptr;
    // Stops at the first path found, before another entry is fetched that would need releasing.
    // The property table itself is not read: its presence marks the object as an adapter.
    while (strAdapter.empty() && g_variant_iter_next(pObjects, "{&o@a{sa{sv}}}", &pszPath, &pInterfaces)) {
        GVariant* pAdapter =
            g_variant_lookup_value(pInterfaces, "org.bluez.Adapter1", G_VARIANT_TYPE("a{sv}"));
        if (pAdapter) {
            strAdapter = pszPath;
            g_variant_unref(pAdapter);
        }
        g_variant_unref(pInterfaces);
    }
    g_variant_iter_free(pObjects);
    g_variant_unref(pResult);
    return strAdapter;
}

// For adapter methods without arguments. An empty reply still counts as success; a refusal gives
// false and its reason is dropped.
bool CallAdapter(GDBusConnection* pBus, const std::string& strAdapter, const char* pszMethod) {
    GError* pError = nullptr;
    GVariant* pReply =
        g_dbus_connection_call_sync(pBus, "org.bluez", strAdapter.c_str(), "org.bluez.Adapter1", pszMethod,
                                    nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &pError);
    if (pError)
        g_error_free(pError);
    if (pReply)
        g_variant_unref(pReply);
    return pReply != nullptr;
}

// Compared with bits 8 to 12 of the device class: 0x000804 shifted by 8 and masked with 0x1F gives
// 0x08 and matches, while 0x5A020C gives 0x02 and does not.
constexpr guint32 kPairingMajorClassToy = 0x08;

} // namespace

// Blocks the calling thread for the length of the search, then appends name and address pairs to
// found without clearing it. True says that the search ran, not that it found something.
bool BluezSearch(int nSeconds, std::vector<std::pair<std::string, std::string>>& found) {
    GDBusConnection* pBus = SystemBus();
    if (!pBus)
        return false;
    std::string strAdapter = FirstAdapter(pBus);
    // The empty path is tested first, so no call is made without an adapter. From here on each
    // return must release the bus.
    if (strAdapter.empty() || !CallAdapter(pBus, strAdapter, "StartDiscovery")) {
        g_object_unref(pBus);
        return false;
    }
    // A context of its own keeps the wait from running the events of the caller's main loop.
    GMainContext* pContext = g_main_context_new();
    bool bOver = false;
    // Zero or a negative number of seconds becomes 1000 milliseconds; without the lower bound a
    // negative value would turn into a huge unsigned one.
    GSource* pTimer = g_timeout_source_new(guint(std::max(1, nSeconds)) * 1000);
    g_source_set_callback(pTimer, OnSearchOver, &bOver, nullptr);
    g_source_attach(pTimer, pContext);
    // TRUE makes each round sleep until the timer is due, so the wait does not spin.
    while (!bOver)
        g_main_context_iteration(pContext, TRUE);
    // Attaching gave the context its own reference; this drops ours.
    g_source_unref(pTimer);
    g_main_context_unref(pContext);
    // The result is ignored: the devices are listed whether or not the stop succeeded.
    CallAdapter(pBus, strAdapter, "StopDiscovery");

    GError* pError = nullptr;
    GVariant* pResult = g_dbus_connection_call_sync(
        pBus, "org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", nullptr,
        G_VARIANT_TYPE("(a{oa{sa{sv}}})"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &pError);
    if (pResult) {
        GVariantIter* pObjects = nullptr;
        g_variant_get(pResult, "(a{oa{sa{sv}}})", &pObjects);
        const char* pszPath = nullptr;
        GVariant* pInterfaces = nullptr;
        // Runs to the end of the list with no early exit, so each entry fetched is also released.
        while (g_variant_iter_next(pObjects, "{&o@a{sa{sv}}}", &pszPath, &pInterfaces)) {
            GVariant* p = g_variant_lookup_value(pInterfaces, "org.bluez.Device1", G_VARIANT_TYPE("a{sv}"));
            if (p) {
                const char *pszAddress = nullptr, *pszName = nullptr;
                guint32 nClass = 0;
                gint16 nRssi = 0;
                // RSSI is there only for devices heard in this discovery.
                if (g_variant_lookup(p, "Address", "&s", &pszAddress) &&
                    g_variant_lookup(p, "Class", "u", &nClass) &&
                    ((nClass >> 8) & 0x1F) == kPairingMajorClassToy &&
                    g_variant_lookup(p, "RSSI", "n", &nRssi))
                    found.emplace_back(g_variant_lookup(p, "Name", "&s", &pszName) ? pszName : "?",
                                       pszAddress);
                // The name and address point into this table, so it is released after emplace_back
                // has copied them.
                g_variant_unref(p);
            }
            g_variant_unref(pInterfaces);
        }
        g_variant_iter_free(pObjects);
        g_variant_unref(pResult);
    } else {
        g_error_free(pError);
    }
    g_object_unref(pBus);
    return true;
}

// False also when the bus cannot be reached or the service does not know the device, so it does
// not prove that a pairing is missing.
bool BluezIsPaired(const std::string& strColonAddress) {
    GDBusConnection* pBus = SystemBus();
    if (!pBus)
        return false;
    Device device;
    bool bPaired = FindDevice(pBus, strColonAddress, device) && device.bPaired;
    g_object_unref(pBus);
    return bPaired;
}

// Blocks until the service has answered or a time limit has passed. strError is written on failure
// and left alone on success. The device must already be known to the service, which is what a
// search brings about.
bool BluezPair(const std::string& strColonAddress, const std::string& strPasskey, std::string& strError) {
    GDBusConnection* pBus = SystemBus();
    if (!pBus) {
        strError = "The system's Bluetooth service cannot be reached";
        return false;
    }
    Device device;
    if (!FindDevice(pBus, strColonAddress, device)) {
        g_object_unref(pBus);
        strError = "The Bluetooth service does not know the brick " + strColonAddress + "; search again";
        return false;
    }
    // Done already: the passkey is not used or checked in this case.
    if (device.bPaired) {
        g_object_unref(pBus);
        return true;
    }
    // The agent's calls and the pairing's answer arrive on a context of this call alone.
    GMainContext* pContext = g_main_context_new();
    // The library delivers the agent's calls and the answer to Pair on the context that is the
    // thread's default when the object is registered and the call is made. Pushed any later, they
    // would go to a context that the loop below does not run.
    g_main_context_push_thread_default(pContext);
    PairState state;
    state.pPasskey = &strPasskey;
    GDBusNodeInfo* pNode = g_dbus_node_info_new_for_xml(kAgentXml, nullptr);
    GDBusInterfaceVTable vtable = {OnAgentCall, nullptr, nullptr, {}};
    // The object must be on the bus before RegisterAgent names its path. A failed parse or
    // registration leaves 0, which skips the agent and ends in the refusal message.
    guint nObject = pNode ? g_dbus_connection_register_object(pBus, kAgentPath, pNode->interfaces[0], &vtable,
                                                              &state, nullptr, nullptr)
                          : 0;
    // "KeyboardOnly" tells the service that this side can enter a code but not show one, so it
    // asks the agent for it. The arguments are built only when nObject is set, so none are left
    // unreleased.
    bool bAgent =
        nObject && CallAgentManager(pBus, "RegisterAgent", g_variant_new("(os)", kAgentPath, "KeyboardOnly"));
    if (bAgent) {
        // Has to be asynchronous: the service calls the agent back before it answers, and a
        // blocking call would keep this thread from replying to it.
        g_dbus_connection_call(pBus, "org.bluez", device.strPath.c_str(), "org.bluez.Device1", "Pair",
                               nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, kPairTimeoutMsec, nullptr, OnPaired,
                               &state);
        // Serves the agent's calls and the final answer alike. It ends even when the service stays
        // silent, as the call's time limit also leads to OnPaired.
        while (!state.bDone)
            g_main_context_iteration(pContext, TRUE);
        // The bus connection can be shared and outlive this call, so the agent is withdrawn to let
        // the next pairing register its own.
        CallAgentManager(pBus, "UnregisterAgent", g_variant_new("(o)", kAgentPath));
    } else {
        state.strError = "The Bluetooth service refused our pairing agent";
    }
    // Has to happen before the function returns, because the registration holds pointers to state
    // and, through it, the passkey.
    if (nObject)
        g_dbus_connection_unregister_object(pBus, nObject);
    if (pNode)
        g_dbus_node_info_unref(pNode);
    // Undoes the push on the same thread, before our reference to the context is dropped.
    g_main_context_pop_thread_default(pContext);
    g_main_context_unref(pContext);
    g_object_unref(pBus);
    if (!state.bOk)
        strError = "Bluetooth pairing failed: " + state.strError;
    return state.bOk;
}

// Has the service forget the device altogether, not just its keys, so pairing it again needs a new
// search. False when the device is unknown, names no adapter, or the service refuses.
bool BluezRemovePairing(const std::string& strColonAddress) {
    GDBusConnection* pBus = SystemBus();
    if (!pBus)
        return false;
    Device device;
    bool bOk = false;
    if (FindDevice(pBus, strColonAddress, device) && !device.strAdapter.empty()) {
        GError* pError = nullptr;
        // The method belongs to the adapter and takes the device's path as its argument, so both
        // paths from FindDevice are needed.
        GVariant* pReply =
            g_dbus_connection_call_sync(pBus, "org.bluez", device.strAdapter.c_str(), "org.bluez.Adapter1",
                                        "RemoveDevice", g_variant_new("(o)", device.strPath.c_str()), nullptr,
                                        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &pError);
        bOk = pReply != nullptr;
        if (pReply)
            g_variant_unref(pReply);
        if (pError)
            g_error_free(pError);
    }
    g_object_unref(pBus);
    return bOk;
}

} // namespace platform::nxt
