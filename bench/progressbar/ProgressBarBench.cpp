// The cost of a progress step against a full redraw: a Value set copies two images, a colour
// set renders the bar image again, a resize renders both.
#include "GradientProgressBar.h"
#include "TestHost.h"

#include <benchmark/benchmark.h>

namespace {

struct Bar {
    explicit Bar(int width, int height)
        : host(width, height)
        , bar(host) {
        host.Attach(bar);
        platform::PropertyBag bag;
        bag.Set("BorderStyle", std::int64_t { 5 });
        bag.Set("Value", std::int64_t { 50 });
        bar.ReadProperties(bag);
    }
    platform::TestHost host;
    controls::GradientProgressBar bar;
};

void ValueStep(benchmark::State& state) {
    Bar b(static_cast<int>(state.range(0)), 21);
    std::int32_t v = 0;
    for (auto _ : state) {
        b.bar.SetValue(v);
        v = (v + 1) % 101;
    }
}
BENCHMARK(ValueStep)->Arg(141)->Arg(1000);

void BarColourChange(benchmark::State& state) {
    Bar b(static_cast<int>(state.range(0)), 21);
    platform::Color c = 0;
    for (auto _ : state) {
        b.bar.SetBarColor(c);
        c = (c + 0x010203u) & 0xFFFFFFu;
    }
}
BENCHMARK(BarColourChange)->Arg(141)->Arg(1000);

void ResizeRedraw(benchmark::State& state) {
    Bar b(static_cast<int>(state.range(0)), 21);
    int extra = 0;
    for (auto _ : state) {
        b.host.Resize(static_cast<int>(state.range(0)) + extra, 21);
        extra ^= 1;
    }
}
BENCHMARK(ResizeRedraw)->Arg(141)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
