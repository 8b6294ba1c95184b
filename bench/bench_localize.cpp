// Message lookup: the application calls `t` for every label while building each frame.

#include <benchmark/benchmark.h>

#include <platform/fluent/parser.h>
#include <solvu_localize/catalogs.h>
#include <solvu_localize/localize.h>
#include <solvu_localize/state.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> ids_of(std::string_view locale) {
  std::vector<std::string> ids;
  for (const auto& catalog : solvu_localize::CATALOGS) {
    if (catalog.locale != locale)
      continue;
    for (const auto& entry : platform::fluent::parse(catalog.text).resource.body) {
      if (const auto* m = std::get_if<platform::fluent::Message>(&entry))
        ids.push_back(m->id);
    }
  }
  return ids;
}

// All 126 ids of the current locale per iteration; the bundle is built on the first call.
void BM_t_all_ids(benchmark::State& st, const char* locale) {
  (void)solvu_localize::set_locale(locale);
  const std::vector<std::string> ids = ids_of(locale);
  std::size_t bytes = 0;
  for (auto _ : st) {
    for (const std::string& id : ids) {
      std::string text = solvu_localize::t(id);
      bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
  }
  st.counters["ids"] = static_cast<double>(ids.size());
  st.counters["per_t_ns"] = benchmark::Counter(static_cast<double>(ids.size()),
                                               benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK_CAPTURE(BM_t_all_ids, es_PE, "es-PE");
BENCHMARK_CAPTURE(BM_t_all_ids, en_US, "en-US");

void BM_t_args_status_line(benchmark::State& st) {
  (void)solvu_localize::set_locale("es-PE");
  for (auto _ : st) {
    benchmark::DoNotOptimize(
        solvu_localize::t_args("velmorin-status-line", {{"epoch", "3"}, {"tick", "1200"}}));
  }
}
BENCHMARK(BM_t_args_status_line);

// What the first use of a locale costs: parsing its embedded catalog into a bundle.
void BM_build_bundle(benchmark::State& st) {
  for (auto _ : st) {
    solvu_localize::State state;
    benchmark::DoNotOptimize(state.set_locale("es-PE"));
  }
}
BENCHMARK(BM_build_bundle);

} // namespace
