// The map file reader and writer against bare RapidJSON on the same text:
// FromJson against a DOM parse and against the floor, an event parse with a
// handler that does nothing; ToJson against PrettyWriter writing a DOM of
// the same document. Argument 0: 1,000 free curves of 100 points (100,000
// points); argument 1: 10,000 symbols and 10,000 texts; argument 2: the
// benchmark map of 10,000 short lines (BenchMaps.h). BM_MapFromJsonPeakMemory
// reports the reader's peak memory on texts that a tree parser blows up.

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <QFile>
#include <ctime>
#include <algorithm>
#include <cstring>
#include <memory>

#include "BenchMaps.h"
#include "model/MapModel.h"

namespace {

// Each of the 1,000 lines gets its own offset and its points step by (3, 11), wrapped by the
// remainders, so the text holds many different numbers and no random source is needed. For i = 1,
// k = 2 the point is (10 + 13, 10 + 27) = (23, 37); x stays within 10 to 809 and y within 10 to
// 489.
std::unique_ptr<TMapData> MakeCurves() {
  auto d = std::make_unique<TMapData>();
  for (int i = 0; i < 1000; ++i) {
    auto* l = new TMapLine;
    l->LineType = i % 2 ? QStringLiteral("道路") : QStringLiteral("川");
    // Widths run through the whole values 1 to 15, which a float holds exactly.
    l->LineWidth = 1.0f + float(i % 15);
    l->LineColor = RGBColor(i % 256, 40, 200);
    for (int k = 0; k < 100; ++k)
      l->Points.append(TPoint(10 + (i * 7 + k * 3) % 800, 10 + (i * 5 + k * 11) % 480));
    d->Lines.Add(l);
  }
  return d;
}

// Symbols and texts are made in pairs from the same index, 10,000 of each, so this document is
// heavy in short members and strings where the curves are heavy in points.
std::unique_ptr<TMapData> MakeSymbolsAndTexts() {
  auto d = std::make_unique<TMapData>();
  for (int i = 0; i < 10000; ++i) {
    auto* s = new TMapSymbol;
    s->SymbolNumber = 1 + i % 200;
    s->Location = TPoint(i % 800, i % 480);
    s->IsTransparent = i % 2;
    d->Symbols.Add(s);
    auto* t = new TMapText;
    // The index makes each string different, and the Japanese characters take several bytes each
    // in UTF-8, so string conversion is part of the work measured.
    t->Text = QStringLiteral("郵便局前%1").arg(i);
    t->Location = TPoint(i % 790, i % 470);
    // Sizes run from 9.5 to 15.5 and are never whole, so a fraction has to be written and read
    // back; halves are exact in binary, as are the half-degree angles below.
    t->FontSize = 9.5f + float(i % 7);
    t->Angle = float(i % 360) * 0.5f;
    t->TextStyle = TFontStyles(i % 16);
    d->Texts.Add(t);
  }
  return d;
}

// The first call builds all three documents, whichever one is asked for, and they live until the
// process ends, so the returned reference stays valid. Callers fetch their document or text before
// the timed loop to keep this cost out of the measurement. Any number other than 0 and 1 selects
// the benchmark map.
const TMapData& Document(int which) {
  static const std::unique_ptr<TMapData> curves = MakeCurves();
  static const std::unique_ptr<TMapData> symbols = MakeSymbolsAndTexts();
  static const std::unique_ptr<TMapData> map = BenchMaps::MakeMap();
  return which == 0 ? *curves : which == 1 ? *symbols : *map;
}

// The texts are written once by ToJsonUtf8 and shared, so the map reader and the bare parsers all
// read identical bytes. The argument indexes the array directly and must be 0, 1 or 2.
const QByteArray& Text(int which) {
  static const QByteArray texts[3] = {Document(0).ToJsonUtf8(), Document(1).ToJsonUtf8(),
                                      Document(2).ToJsonUtf8()};
  return texts[which];
}

// A RapidJSON DOM holding the same members as the map file.
struct TDom {
  rapidjson::Document Doc;
  explicit TDom(const TMapData& d) {
    auto& a = Doc.GetAllocator();
    // The allocator is passed so that RapidJSON copies the characters; the UTF-8 array they come
    // from is gone when the lambda returns.
    auto str = [&](const QString& s) {
      const QByteArray u = s.toUtf8();
      return rapidjson::Value(u.constData(), rapidjson::SizeType(u.size()), a);
    };
    auto point = [&](const TPoint& p) {
      rapidjson::Value o(rapidjson::kObjectType);
      o.AddMember("IsEmpty", false, a).AddMember("X", p.X, a).AddMember("Y", p.Y, a);
      return o;
    };
    Doc.SetObject();
    rapidjson::Value lines(rapidjson::kArrayType), symbols(rapidjson::kArrayType),
        texts(rapidjson::kArrayType);
    for (const TMapLine* l : d.Lines) {
      // AddMember and PushBack move their value arguments and leave them null, so every object and
      // array is built anew for each element and is not used again once added.
      rapidjson::Value o(rapidjson::kObjectType);
      o.AddMember("LineType", str(l->LineType), a).AddMember("DrawMode", str(l->DrawMode), a);
      o.AddMember("Text", str(l->Text), a).AddMember("IsVertical", l->IsVertical, a);
      o.AddMember("FontName", str(l->FontName), a).AddMember("FontSize", double(l->FontSize), a);
      o.AddMember("TextStyle", StylesToInt(l->TextStyle), a)
          .AddMember("TextColorArgb", ColorToArgb(l->TextColor), a);
      o.AddMember("LineWidth", double(l->LineWidth), a).AddMember("IsFilled", l->IsFilled, a);
      o.AddMember("FillColorArgb", ColorToArgb(l->FillColor), a)
          .AddMember("LineColorArgb", ColorToArgb(l->LineColor), a);
      rapidjson::Value points(rapidjson::kArrayType);
      for (const TPoint& p : l->Points) points.PushBack(point(p), a);
      o.AddMember("Points", points, a);
      lines.PushBack(o, a);
    }
    for (const TMapSymbol* s : d.Symbols) {
      rapidjson::Value o(rapidjson::kObjectType);
      o.AddMember("SymbolNumber", s->SymbolNumber, a).AddMember("ImageFile", "", a);
      o.AddMember("X", s->Location.X, a).AddMember("Y", s->Location.Y, a);
      o.AddMember("Width", s->Width, a)
          .AddMember("Height", s->Height, a)
          .AddMember("IsTransparent", s->IsTransparent, a);
      symbols.PushBack(o, a);
    }
    for (const TMapText* t : d.Texts) {
      rapidjson::Value o(rapidjson::kObjectType);
      o.AddMember("Text", str(t->Text), a).AddMember("FontName", str(t->FontName), a);
      o.AddMember("FontSize", double(t->FontSize), a)
          .AddMember("TextColorArgb", ColorToArgb(t->TextColor), a);
      o.AddMember("Angle", double(t->Angle), a).AddMember("TextStyle", StylesToInt(t->TextStyle), a);
      o.AddMember("IsVertical", t->IsVertical, a).AddMember("Location", point(t->Location), a);
      texts.PushBack(o, a);
    }
    // The three arrays are moved into the root last, when they are complete.
    Doc.AddMember("Lines", lines, a).AddMember("Symbols", symbols, a).AddMember("Texts", texts, a);
  }
};

// Call it after the timed loop, when the iteration count is final. The size is that of the UTF-8
// text even for benchmarks that work on a QString or a DOM, so their byte rates can be compared
// directly.
void SetBytes(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * Text(int(state.range(0))).size());
}

// The document is freed at the end of each iteration, so its destruction is part of the time here.
void BM_MapFromJsonUtf8(benchmark::State& state) {
  const QByteArray& text = Text(int(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<TMapData> d(TMapData::FromJsonUtf8(text));
    benchmark::DoNotOptimize(d.get());
  }
  SetBytes(state);
}

void BM_MapFromJsonText(benchmark::State& state) {
  // The conversion to UTF-16 is done before the loop; only the reading from a QString is timed.
  const QString text = QString::fromUtf8(Text(int(state.range(0))));
  for (auto _ : state) {
    std::unique_ptr<TMapData> d(TMapData::FromJson(text));
    benchmark::DoNotOptimize(d.get());
  }
  SetBytes(state);
}

void BM_RapidJsonDomParse(benchmark::State& state) {
  const QByteArray& text = Text(int(state.range(0)));
  for (auto _ : state) {
    // A new document for each iteration: parsing again into the same one would keep adding to its
    // pool allocator.
    rapidjson::Document d;
    d.Parse(text.constData(), size_t(text.size()));
    benchmark::DoNotOptimize(d.HasParseError());
  }
  SetBytes(state);
}

// The floor: RapidJSON's event parser over the same text with the reader's
// flags and a handler that does nothing.
void BM_RapidJsonSaxNull(benchmark::State& state) {
  const QByteArray& text = Text(int(state.range(0)));
  for (auto _ : state) {
    rapidjson::MemoryStream stream(text.constData(), size_t(text.size()));
    // The base handler accepts every event, so the parser runs through to the end of the text.
    rapidjson::BaseReaderHandler<> handler;
    rapidjson::Reader reader;
    benchmark::DoNotOptimize(reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, handler).IsError());
  }
  SetBytes(state);
}

// Processor time of the calling thread alone, so waiting while other processes run is not counted.
// Only the difference of two calls has a meaning.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// FromJsonUtf8 and the floor in turn on the same text, so that both meet the
// same load: the time is the reader's (freeing the document not counted),
// over_floor the reader's processor time over the floor's.
void BM_MapFromJsonOverFloor(benchmark::State& state) {
  const QByteArray& text = Text(int(state.range(0)));
  double reader = 0, floor = 0;
  for (auto _ : state) {
    const double t0 = ThreadSeconds();
    {
      rapidjson::MemoryStream stream(text.constData(), size_t(text.size()));
      rapidjson::BaseReaderHandler<> handler;
      rapidjson::Reader parser;
      benchmark::DoNotOptimize(
          parser.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, handler).IsError());
    }
    const double t1 = ThreadSeconds();
    std::unique_ptr<TMapData> d(TMapData::FromJsonUtf8(text));
    const double t2 = ThreadSeconds();
    benchmark::DoNotOptimize(d.get());
    d.reset();
    floor += t1 - t0;
    reader += t2 - t1;
    // This takes effect because the benchmark is registered with UseManualTime; the floor's share
    // of the iteration is left out of the reported time.
    state.SetIterationTime(t2 - t1);
  }
  // A ratio of sums, so longer iterations weigh more: reader times of 3 and 5 ms over floor times
  // of 2 and 2 ms give 8 / 4 = 2.
  state.counters["over_floor"] = reader / floor;
  SetBytes(state);
}

// A field of /proc/self/status in bytes (VmHWM, VmRSS), or -1.
int64_t StatusBytes(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ')[0].toLongLong() * 1024;
  return -1;
}

// Peak memory of reading 64 MiB of nested brackets (argument 0) or of numbers
// beyond the double range (argument 1) inside an unknown member, over the
// memory held before the read, in multiples of the text's size.
void BM_MapFromJsonPeakMemory(benchmark::State& state) {
  constexpr qsizetype kSize = qsizetype(64) << 20;
  QByteArray body;
  if (state.range(0) == 0) {
    // Half opening and half closing brackets make a balanced array nested 33,554,432 levels deep.
    body = QByteArray(kSize / 2, '[') + QByteArray(kSize / 2, ']');
  } else {
    // The loop stops at most 5 bytes past kSize and the ending adds 2, so the 8 spare bytes avoid
    // a reallocation.
    body.reserve(kSize + 8);
    body += '[';
    while (body.size() < kSize) body += "1e400,";
    // The last number appended leaves a comma behind, so one more element is needed before the
    // bracket closes.
    body += "0]";
  }
  const QByteArray text = "{\"Lines\":[],\"Symbols\":[],\"Texts\":[],\"a\":" + body + "}";
  // The text has its own copy by now; giving this one back keeps a second 64 MiB out of the memory
  // held during the reads.
  body.clear();
  body.squeeze();
  double peak = 0;
  for (auto _ : state) {
    // Writing 5 to clear_refs starts the peak resident size (VmHWM) afresh.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
      state.SkipWithError("cannot reset the peak resident size");
      return;
    }
    // QFile buffers what is written, so closing makes sure the byte reaches the kernel before the
    // starting level is taken and the read begins.
    clear.close();
    const int64_t before = StatusBytes("VmRSS:");
    std::unique_ptr<TMapData> d(TMapData::FromJsonUtf8(text));
    benchmark::DoNotOptimize(d.get());
    // The largest peak of all iterations is kept, not their mean.
    peak = std::max(peak, double(StatusBytes("VmHWM:") - before));
  }
  state.counters["text_MiB"] = double(text.size()) / (1 << 20);
  state.counters["peak_over_text"] = peak / double(text.size());
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

// Each iteration makes a new text, so allocating and growing the output is part of the time.
void BM_MapToJsonUtf8(benchmark::State& state) {
  const TMapData& d = Document(int(state.range(0)));
  for (auto _ : state) {
    QByteArray text = d.ToJsonUtf8();
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state);
}

void BM_MapToJsonText(benchmark::State& state) {
  const TMapData& d = Document(int(state.range(0)));
  for (auto _ : state) {
    QString text = d.ToJson();
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state);
}

// The DOM is built once before the loop, so only the writing is timed.
void BM_RapidJsonPrettyWriter(benchmark::State& state) {
  const TDom dom(Document(int(state.range(0))));
  for (auto _ : state) {
    // A new buffer each time, because a kept one would go on growing with every document written.
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 2);
    dom.Doc.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  SetBytes(state);
}

}  // namespace

BENCHMARK(BM_MapFromJsonUtf8)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFromJsonText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonDomParse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonSaxNull)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// Manual time is required here, since the loop also runs the floor parse, which must not count.
BENCHMARK(BM_MapFromJsonOverFloor)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond);
// The arguments choose the hostile text, not a document: 0 for brackets, 1 for numbers. Three
// iterations are enough for a peak and limit the reading of 64 MiB texts.
BENCHMARK(BM_MapFromJsonPeakMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MapToJsonUtf8)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapToJsonText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJsonPrettyWriter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
