/*
 * Turns the words of the command line into one result: filled-in options, a request for help or
 * the version, or an error message. parse_options walks the words once from left to right and
 * hands number text to parse_ms or parse_count, which accept a word only if the whole of it is a
 * number in range. The first error, help or version word ends the walk, so later words go unread.
 * Nothing here prints, opens a path or keeps state between calls; acting on the result is left to
 * the caller.
 */
#include "sim_options.h"

#include <charconv>
#include <cmath>

namespace tq27sim {
namespace {

// Milliseconds, whole or with a fraction, not negative, at most an hour.
std::optional<Duration> parse_ms(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars stops at the first character it can't use and still reports success, so "5ms" gives
  // 5 with ptr at the "m". Comparing ptr with end is what rejects such text.
  const auto result = std::from_chars(text.data(), end, value);
  // "inf" and "nan" are valid input to from_chars. NaN would slip past both range comparisons,
  // since each is false for it, hence the isfinite test. All of this must stay ahead of the cast
  // below, which then sees only 0 to 3600000.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value) ||
      value < 0 || value > 3'600'000) {
    return std::nullopt;
  }
  // The value goes in as a double count of milliseconds, so 2.5 reaches the cast as 2.5 ms and is
  // not cut to 2 first.
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(value));
}

// Reads a whole decimal number no smaller than `least`, which is itself allowed. A number too big
// for long sets result.ec and gives nullopt instead of wrapping, and "1.5" fails because parsing
// stops at the point.
std::optional<long> parse_count(const std::string& text, long least) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != end || value < least) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string usage_text() {
  // The defaults quoted in this text, such as 5 ms and 4800, are also the initialisers in
  // SimOptions. Nothing ties the two together, so change both at once. The text ends in its own
  // newline.
  return "usage: tq27-sim [--model ts440|r5000] [--link PATH] [--log FILE] [--latency MS]\n"
         "                [--jitter MS] [--seed N] [--adapter MS]\n"
         "                [--memory FILE] [--dump FILE] [--demo] [--toggle-tx]\n"
         "                [--unknown answer|silent]\n"
         "                [--silent] [--late MS] [--stray] [--garbage] [--flood]\n"
         "                [--control-bytes] [--faults-after N] [--drop-after N]\n"
         "                [--no-answer CMD]\n"
         "       tq27-sim --help | --version\n"
         "\n"
         "A simulated Kenwood TS-440S (or R-5000) on a pseudo-terminal, for running tq27\n"
         "without a radio. It prints the path of the pseudo-terminal's slave (the radio's\n"
         "end of the line) and a newline on stdout, then answers there until SIGTERM,\n"
         "SIGINT or SIGHUP.\n"
         "\n"
         "  --model ts440|r5000      the radio: ID004; or ID005; (default ts440)\n"
         "  --link PATH              also make PATH a symbolic link to the slave\n"
         "  --log FILE               log every byte received and every answer, with times\n"
         "  --latency MS             from a query's \";\" to its answer starting (default 5)\n"
         "  --memory FILE            the channels to start with, in the memory-file format\n"
         "  --dump FILE              on exit, write the channels in the memory-file format\n"
         "  --demo                   an operator turns the dial, transmits, changes mode\n"
         "  --toggle-tx              the transmitter flips at every status query\n"
         "  --unknown answer|silent  an unknown command gets \"?;\" (default) or nothing\n"
         "  --jitter MS              up to MS more, at random, on each answer's latency\n"
         "  --seed N                 seeds the jitter and --garbage (default 4800)\n"
         "  --adapter MS             a USB adapter between radio and pty, latency timer MS\n"
         "                           (16 for an FTDI adapter's default; default none)\n"
         "\n"
         "Faults, for testing against a bad radio or cable:\n"
         "  --silent                 never answer (set commands are still obeyed)\n"
         "  --late MS                every answer MS later than the latency\n"
         "  --stray                  a stray \"x\" before each answer\n"
         "  --garbage                printable garbage instead of each answer\n"
         "  --flood                  the first query's answer repeated past 512 bytes\n"
         "  --control-bytes          escape and control bytes inside IF and MR answers\n"
         "  --faults-after N         the faults spare the first N commands (default 0)\n"
         "  --drop-after N           close the line after N commands, as if unplugged\n"
         "  --no-answer CMD          never answer CMD (as sent, without \";\", e.g. MR0017),\n"
         "                           as a channel the radio has nothing for; repeatable\n"
         "\n"
         "  -h, --help               print this text and exit\n"
         "  --version                print the version and exit\n"
         "\n"
         "Exit status: 0 when stopped by a signal or after --drop-after; 1 when the pty,\n"
         "link, log, memory or dump file could not be made or read; 2 for a bad command\n"
         "line.\n";
}

// `args` must not include the program's name: the loop starts at element 0 and would report it as
// an unknown option. In the result exactly one of options, help, version and error is set.
ParsedOptions parse_options(const std::vector<std::string>& args) {
  // Filled in separately and moved into `parsed` only after the last word, so a failure halfway
  // never leaves partly read options in the result.
  SimOptions options;
  ParsedOptions parsed;
  auto fail = [&](std::string why) {
    parsed.error = std::move(why);
    return parsed;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next word as the option's value, whatever it looks like: "--link --demo" makes
    // "--demo" the path. Moving i on keeps the loop from reading that word as an option. `arg` is
    // a reference to the earlier element, so messages built afterwards still name the option.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) return false;
      into = args[++i];
      return true;
    };
    std::string text;
    // Returns at once, so a bad word after --help does no harm, while one before it has already
    // failed.
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      return parsed;
    } else if (arg == "--version") {
      parsed.version = true;
      return parsed;
    } else if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--toggle-tx") {
      options.toggle_tx = true;
    } else if (arg == "--silent") {
      options.faults.silent = true;
    } else if (arg == "--stray") {
      options.faults.stray = true;
    } else if (arg == "--garbage") {
      options.faults.garbage = true;
    } else if (arg == "--flood") {
      options.faults.flood = true;
    } else if (arg == "--control-bytes") {
      options.faults.control_bytes = true;
    } else if (arg == "--link" || arg == "--log" || arg == "--memory" || arg == "--dump") {
      // An empty path is refused because an empty string is also the default of these four fields,
      // and so could not be told from an option that was not given.
      if (!value(text) || text.empty()) return fail(arg + " needs a path");
      (arg == "--link" ? options.link
       : arg == "--log" ? options.log
       : arg == "--memory" ? options.memory
                           : options.dump) = text;
    } else if (arg == "--model") {
      if (!value(text)) return fail("--model needs ts440 or r5000");
      if (text == "ts440") {
        options.model = Model::ts440;
      } else if (text == "r5000") {
        options.model = Model::r5000;
      } else {
        return fail("unknown model \"" + text + "\" (ts440 or r5000)");
      }
    } else if (arg == "--latency" || arg == "--late" || arg == "--jitter" || arg == "--adapter") {
      if (!value(text)) return fail(arg + " needs milliseconds");
      // Zero passes for all four options; for --adapter it equals the default, no adapter. As with
      // the other single-value options, a repeated one overwrites the earlier value.
      const auto ms = parse_ms(text);
      if (!ms) return fail(arg + ": \"" + text + "\" is not a number of milliseconds");
      (arg == "--latency"  ? options.latency
       : arg == "--late"   ? options.faults.late
       : arg == "--jitter" ? options.jitter
                           : options.adapter) = *ms;
    } else if (arg == "--seed") {
      if (!value(text)) return fail("--seed needs a number");
      const auto seed = parse_count(text, 0);
      // parse_count checks only the lower bound, so the upper one is checked here before the cast
      // to 32 bits. With a 64-bit long, 4294967296 would otherwise become seed 0.
      if (!seed || *seed > 0xFFFFFFFFL) {
        return fail("--seed: \"" + text + "\" is not a number from 0 to 4294967295");
      }
      options.seed = static_cast<std::uint32_t>(*seed);
    } else if (arg == "--drop-after") {
      if (!value(text)) return fail("--drop-after needs a count");
      // At least 1 is required; not dropping at all is expressed by leaving the option out, which
      // keeps drop_after empty.
      const auto count = parse_count(text, 1);
      if (!count) return fail("--drop-after: \"" + text + "\" is not a count of 1 or more");
      options.faults.drop_after = *count;
    } else if (arg == "--no-answer") {
      if (!value(text) || text.empty()) return fail("--no-answer needs a command, such as MR0017");
      // Each use adds to the list rather than replacing it. The text is kept as typed, with no
      // check of its case or of a trailing ";".
      options.faults.no_answer.push_back(text);
    } else if (arg == "--faults-after") {
      if (!value(text)) return fail("--faults-after needs a count");
      const auto count = parse_count(text, 0);
      if (!count) return fail("--faults-after: \"" + text + "\" is not a count");
      options.faults.after = *count;
    } else if (arg == "--unknown") {
      if (!value(text) || (text != "answer" && text != "silent")) {
        return fail("--unknown needs answer or silent");
      }
      // Assigns the result of the comparison, so a later "--unknown answer" undoes an earlier
      // "--unknown silent".
      options.faults.unknown_silent = text == "silent";
    } else {
      // Options are matched as whole words, so "--seed=5" ends up here, as does any stray word.
      return fail("unknown option \"" + arg + "\"");
    }
  }
  // Reached only when every word was accepted; with no words at all the result is the defaults.
  parsed.options = std::move(options);
  return parsed;
}

}  // namespace tq27sim
