// Loading a 1 MB XML document into the engine's element tree, against bare
// expat over the same bytes: once without handlers (the parse alone) and once
// with handlers that only count, so the cost of building the tree shows as
// the difference; BM_XMLTree against BM_PeerExpatCounting is the headline
// pair. Repetitions come from the command line; each case adds their minimum.
#include "engine/core/Log.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/XMLFile.h"

#include "bench/ThreadedOption.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A level-like document: packs of cells with attributes, text and comments.
const std::string& Document()
{
    static const std::string text = [] {
        std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<levels version=\"3\">\n";
        for (int i = 0; doc.size() < (1u << 20); ++i) {
            doc += "  <level id=\"level" + std::to_string(i / 8) + "-" + std::to_string(i % 8) +
                "\" time=\"120.5\" goal=\"" + std::to_string(i * 7 % 50) + "\">\n";
            for (int c = 0; c < 6; ++c)
                doc += "    <cell x=\"" + std::to_string(c) + "\" y=\"" + std::to_string(i % 64) +
                    "\" item=\"relic\" overlay=\"stone\"/>\n";
            doc += "    <text>Some story text for the map page &amp; more.</text>\n  </level>\n";
        }
        return doc + "</levels>\n";
    }();
    return text;
}

double Minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void Configure(benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics("min", Minimum)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void BM_XMLTree(benchmark::State& state)
{
    Engine::CLog::GetInstance().SetPath(Engine::CString());
    const std::string& doc = Document();
    for (auto _ : state) {
        Engine::CXMLFile xml;
        bool ok = xml.LoadFromMemory(doc.data(), doc.size());
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_XMLTree)->Apply(Configure);

void XMLCALL CountStart(void* user, const XML_Char*, const XML_Char**)
{
    ++*static_cast<int*>(user);
}
void XMLCALL CountEnd(void*, const XML_Char*) {}
void XMLCALL CountText(void* user, const XML_Char*, int)
{
    ++*static_cast<int*>(user);
}

void BM_PeerExpatCounting(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state) {
        int events = 0;
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetUserData(parser, &events);
        XML_SetElementHandler(parser, CountStart, CountEnd);
        XML_SetCharacterDataHandler(parser, CountText);
        XML_Parse(parser, doc.data(), int(doc.size()), 1);
        XML_ParserFree(parser);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_PeerExpatCounting)->Apply(Configure);

void BM_ElementTreeFromStream(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state) {
        Engine::CMemoryFile file(doc.data(), int32_t(doc.size()));
        Engine::CXMLFile xml;
        bool ok = xml.Load(file);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_ElementTreeFromStream)->Apply(Configure);

void BM_BareExpat(benchmark::State& state)
{
    const std::string& doc = Document();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        auto status = XML_Parse(parser, doc.data(), int(doc.size()), 1);
        benchmark::DoNotOptimize(status);
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(doc.size()));
}
BENCHMARK(BM_BareExpat)->Apply(Configure);

} // namespace
