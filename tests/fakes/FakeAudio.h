// Fake audio endpoints for the click's endpoint check: an enumerator whose active render
// endpoints each lead through a topology and a connector to a part with a jack description.
// Each step of the road can be made to fail. Registered in-process by unit tests.
#pragma once
#include "FakeCom.h"
#include <mmdeviceapi.h>
#include <devicetopology.h>
#include <vector>

namespace fakes {

// The script for one endpoint, which by default has one jack and lets each step succeed.
// FakeDevice and the objects reached through it each keep their own copy, so a test that edits an
// entry later affects only devices fetched by a later Item call. The codes are tested with FAILED:
// a success code such as S_FALSE stops nothing, and the step still returns S_OK.
struct EndpointSetup
{
    // Handed out by GetJackCount as it stands; 0 gives a successful call that reports no jacks.
    UINT jacks = 1;
    HRESULT hrItem = S_OK;              // IMMDeviceCollection::Item
    HRESULT hrActivateTopology = S_OK;  // IMMDevice::Activate(IDeviceTopology)
    HRESULT hrGetConnector = S_OK;      // IDeviceTopology::GetConnector
    HRESULT hrConnectedTo = S_OK;       // IConnector::GetConnectedTo
    // Only whether this is a failure counts: QueryOther can answer with a pointer or null, so the
    // code itself is not passed on from there.
    HRESULT hrQueryPart = S_OK;         // QueryInterface(IPart) on the other side
    HRESULT hrActivateJack = S_OK;      // IPart::Activate(IKsJackDescription)
    HRESULT hrJackCount = S_OK;         // IKsJackDescription::GetJackCount
};

// Shared by pointer between the test, the enumerator and its collections, none of which copies or
// frees it, so it must outlive them. The test fills in the results and endpoints, and the
// enumerator writes the call record back into the same object.
struct AudioConfig
{
    HRESULT hrEnum = S_OK;
    // Stops GetCount only; Item does not look at it and still hands out devices.
    HRESULT hrCount = S_OK;
    // The position here is the index that Item takes, and the size is what GetCount reports.
    std::vector<EndpointSetup> endpoints;
    // What the check asked for.
    int enumCalls = 0;
    // The starting values of the flow and the mask could also be passed by a real call, so
    // enumCalls is what tells whether one was made.
    EDataFlow lastFlow = eAll;
    DWORD lastStateMask = 0;
};

class FakeJackDescription : public ComObject<IKsJackDescription>
{
public:
    explicit FakeJackDescription(const EndpointSetup& setup) : m_setup(setup) {}
    HRESULT STDMETHODCALLTYPE GetJackCount(UINT* pcJacks) override
    {
        // On failure the caller's count is left untouched, whereas the methods that return objects
        // set their output to null first.
        if (FAILED(m_setup.hrJackCount))
            return m_setup.hrJackCount;
        *pcJacks = m_setup.jacks;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetJackDescription(UINT, KSJACK_DESCRIPTION*) override { return E_NOTIMPL; }
private:
    EndpointSetup m_setup;
};

class FakePart : public ComObject<IPart>
{
public:
    explicit FakePart(const EndpointSetup& setup) : m_setup(setup) {}
    HRESULT STDMETHODCALLTYPE Activate(DWORD dwClsContext, REFIID refiid, void** ppvObject) override
    {
        *ppvObject = nullptr;
        // The scripted failure comes before the argument check, so with both a failing setup and a
        // wrong interface the caller gets hrActivateJack, not E_INVALIDARG.
        if (FAILED(m_setup.hrActivateJack))
            return m_setup.hrActivateJack;
        // The context must equal CLSCTX_INPROC_SERVER exactly. A wider mask such as CLSCTX_ALL
        // contains that bit but is still refused.
        if (refiid != __uuidof(IKsJackDescription) || dwClsContext != CLSCTX_INPROC_SERVER)
            return E_INVALIDARG;
        *ppvObject = static_cast<IKsJackDescription*>(new FakeJackDescription(m_setup));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetName(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetLocalId(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGlobalId(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPartType(PartType*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSubType(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetControlInterfaceCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetControlInterface(UINT, IControlInterface**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumPartsIncoming(IPartsList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumPartsOutgoing(IPartsList**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTopologyObjects(IDeviceTopology**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterControlChangeCallback(REFGUID, IControlChangeNotify*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnregisterControlChangeCallback(IControlChangeNotify*) override { return E_NOTIMPL; }
private:
    EndpointSetup m_setup;
};

// The device's own connector, or (bFarSide) the one it is connected to, which is a part.
class FakeConnector : public ComObject<IConnector>
{
public:
    FakeConnector(const EndpointSetup& setup, bool bFarSide) : m_setup(setup), m_bFarSide(bFarSide) {}
    HRESULT STDMETHODCALLTYPE GetConnectedTo(IConnector** ppConTo) override
    {
        *ppConTo = nullptr;
        // The path runs one way: the far connector does not lead back to the device's own.
        if (m_bFarSide)
            return E_NOTIMPL;
        if (FAILED(m_setup.hrConnectedTo))
            return m_setup.hrConnectedTo;
        *ppConTo = new FakeConnector(m_setup, true);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetType(ConnectorType*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDataFlow(DataFlow*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ConnectTo(IConnector*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Disconnect() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE IsConnected(WINBOOL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetConnectorIdConnectedTo(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceIdConnectedTo(LPWSTR*) override { return E_NOTIMPL; }
protected:
    // Answers for the part interface on the far connector only, since the device's own connector
    // is not a part. A null return means the interface is not offered.
    void* QueryOther(REFIID riid) override
    {
        if (!m_bFarSide || riid != __uuidof(IPart) || FAILED(m_setup.hrQueryPart))
            return nullptr;
        // Each query makes a new part, separate from the connector. The cast picks the exact
        // interface pointer before its type is lost in the void pointer.
        return static_cast<IPart*>(new FakePart(m_setup));
    }
private:
    EndpointSetup m_setup;
    bool m_bFarSide;
};

class FakeTopology : public ComObject<IDeviceTopology>
{
public:
    explicit FakeTopology(const EndpointSetup& setup) : m_setup(setup) {}
    HRESULT STDMETHODCALLTYPE GetConnector(UINT nIndex, IConnector** ppConnector) override
    {
        *ppConnector = nullptr;
        if (FAILED(m_setup.hrGetConnector))
            return m_setup.hrGetConnector;
        // Index 0 is the one valid index, in step with GetConnectorCount, which reports 1.
        if (nIndex != 0)
            return E_INVALIDARG;
        *ppConnector = new FakeConnector(m_setup, false);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectorCount(UINT* pCount) override { *pCount = 1; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSubunitCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSubunit(UINT, ISubUnit**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPartById(UINT, IPart**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceId(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSignalPath(IPart*, IPart*, WINBOOL, IPartsList**) override { return E_NOTIMPL; }
private:
    EndpointSetup m_setup;
};

class FakeDevice : public ComObject<IMMDevice>
{
public:
    explicit FakeDevice(const EndpointSetup& setup) : m_setup(setup) {}
    HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** ppv) override
    {
        *ppv = nullptr;
        // Here the interface is checked before the scripted failure, the other way round from
        // FakePart::Activate, and the class context is ignored.
        if (iid != __uuidof(IDeviceTopology))
            return E_NOINTERFACE;
        if (FAILED(m_setup.hrActivateTopology))
            return m_setup.hrActivateTopology;
        *ppv = static_cast<IDeviceTopology*>(new FakeTopology(m_setup));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetId(LPWSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetState(DWORD* pdwState) override { *pdwState = DEVICE_STATE_ACTIVE; return S_OK; }
private:
    EndpointSetup m_setup;
};

class FakeDeviceCollection : public ComObject<IMMDeviceCollection>
{
public:
    explicit FakeDeviceCollection(const AudioConfig* pConfig) : m_pConfig(pConfig) {}
    HRESULT STDMETHODCALLTYPE GetCount(UINT* pcDevices) override
    {
        if (FAILED(m_pConfig->hrCount))
            return m_pConfig->hrCount;
        *pcDevices = static_cast<UINT>(m_pConfig->endpoints.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Item(UINT nDevice, IMMDevice** ppDevice) override
    {
        *ppDevice = nullptr;
        // With two endpoints, indexes 0 and 1 pass and 2 gives E_INVALIDARG; with an empty list
        // each index is refused. This check must come before the vector is indexed.
        if (nDevice >= m_pConfig->endpoints.size())
            return E_INVALIDARG;
        const EndpointSetup& setup = m_pConfig->endpoints[nDevice];
        // Each endpoint has its own result, so one can fail here while its neighbours are still
        // handed out.
        if (FAILED(setup.hrItem))
            return setup.hrItem;
        *ppDevice = new FakeDevice(setup);
        return S_OK;
    }
private:
    const AudioConfig* m_pConfig;
};

class FakeDeviceEnumerator : public ComObject<IMMDeviceEnumerator>
{
public:
    explicit FakeDeviceEnumerator(AudioConfig* pConfig) : m_pConfig(pConfig) {}
    // The flow and state mask are recorded but do not filter: the collection covers all configured
    // endpoints whatever was asked for, so a test has to check the two recorded values itself.
    HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow dataFlow, DWORD dwStateMask, IMMDeviceCollection** ppDevices) override
    {
        *ppDevices = nullptr;
        // Recorded before the scripted failure is considered, so a failed enumeration counts as a
        // call too.
        ++m_pConfig->enumCalls;
        m_pConfig->lastFlow = dataFlow;
        m_pConfig->lastStateMask = dwStateMask;
        if (FAILED(m_pConfig->hrEnum))
            return m_pConfig->hrEnum;
        *ppDevices = new FakeDeviceCollection(m_pConfig);
        return S_OK;
    }
    // No default endpoint: whoever asks for the master volume falls back on its own.
    HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow, ERole, IMMDevice** ppEndpoint) override
    {
        *ppEndpoint = nullptr;
        return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
    }
    HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(IMMNotificationClient*) override { return E_NOTIMPL; }
private:
    // Not const, unlike the collection's pointer, because enumerating writes the call record
    // through it.
    AudioConfig* m_pConfig;
};

} // namespace fakes
