package com.quillmark.FrontendJava;

import com.github.javaparser.JavaParser;
import com.github.javaparser.ParseResult;
import com.github.javaparser.ParserConfiguration;
import com.github.javaparser.ParserConfiguration.LanguageLevel;
import com.github.javaparser.Problem;
import com.github.javaparser.ast.CompilationUnit;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.io.UnsupportedEncodingException;
import java.nio.charset.Charset;
import java.nio.charset.IllegalCharsetNameException;
import java.nio.charset.StandardCharsets;
import java.nio.charset.UnsupportedCharsetException;
import java.nio.file.FileVisitResult;
import java.nio.file.Files;
import java.nio.file.InvalidPathException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.SimpleFileVisitor;
import java.nio.file.attribute.BasicFileAttributes;
import java.util.List;
import java.util.Map;

/**
 * The Java parser program: parses the Java files of every source root below a project directory
 * and prints one JSON line per parsed file on standard output; progress, problems and errors go
 * to standard error. Status 0 after a complete run, 1 after a command-line error or when the
 * project has no source root.
 */
public final class App {
  /** The stack of the parsing thread: deeply nested sources recurse deeply in parser and printer. */
  private static final long STACK_SIZE = 1L << 30;

  private static final String[] HELP = {
    "QuillmarkFrontendJava",
    "",
    "Usages:",
    "  QuillmarkFrontendJava -h",
    "  QuillmarkFrontendJava [-v JAVA_VERSION] [-e CHARSET] [-m BYTES] [-j] [-s] -p PROJECT_DIR",
    "",
    "Java Version:",
    "  CURRENT        The latest Java version available",
    "  POPULAR        The most used Java version",
    "  BLEEDING_EDGE  The newest supported Java features",
    "  RAW            Without post-processing or validation",
    "  JAVA_1_0",
    "  JAVA_1_1",
    "  JAVA_1_2",
    "  JAVA_1_3",
    "  JAVA_1_4",
    "  JAVA_5",
    "  JAVA_6",
    "  JAVA_7",
    "  JAVA_8",
    "  JAVA_9",
    "  JAVA_10",
    "  JAVA_11",
    "  JAVA_12",
    "",
    "Options:",
    "  -h             Show this help",
    "  -j             Disable AST output in JSON (Default: on)",
    "  -s             Output overall stats about ASTs (Default: off)",
    "  -f             Output per-file stats about AST (Default: off)",
    "  -v <JAVA_VER>  Use Java version JAVA_VER (Default: JAVA_8)",
    "  -e <CHARSET>   Read source files in CHARSET (Default: UTF-8)",
    "  -m <BYTES>     Skip Java files larger than BYTES (Default: no limit)",
    "",
    "Arguments:",
    "  -p <DIR>       Analyze a project in DIR",
    "",
    "Notes:",
    "  The AST will be printed to stdout",
    "  The stats will be printed to stderr",
    "  Error, status and help messages will be printed to stderr",
    "  Return code shall be 0 for success and 1 for failure",
  };

  /** A command-line error: its message ends the program through the error exit. */
  private static final class UsageException extends Exception {
    private static final long serialVersionUID = 1L;

    UsageException(String message) {
      super(message);
    }
  }

  private final PrintStream err;
  private boolean json = true;
  private boolean stats;
  private boolean fileStats;
  private Path project;
  private LanguageLevel level = LanguageLevel.JAVA_8;
  private Charset charset = StandardCharsets.UTF_8;
  private long maxFileSize = Long.MAX_VALUE;

  private App(PrintStream err) {
    this.err = err;
  }

  public static void main(String[] args) throws InterruptedException {
    PrintStream err;
    try {
      err = new PrintStream(new FileOutputStream(FileDescriptor.err), true, "UTF-8");
    } catch (UnsupportedEncodingException e) {
      throw new IllegalStateException(e);
    }
    int[] status = {1};
    Thread worker =
        new Thread(null, () -> status[0] = new App(err).run(args), "FrontendJava", STACK_SIZE);
    worker.start();
    worker.join();
    err.flush();
    System.exit(status[0]);
  }

  private int run(String[] args) {
    if (args.length == 1 && args[0].equals("-h")) {
      printHelp();
      return 0;
    }
    try {
      parseArguments(args);
    } catch (UsageException e) {
      err.println("Error: " + e.getMessage());
      err.println();
      printHelp();
      return 1;
    }

    err.println("Project root: " + project);
    // Comments are not attributed to nodes: nothing reads them, and attributing the comments
    // outside any declaration takes time that grows with the square of their number (a
    // 100,000-line comment block took minutes).
    ParserConfiguration configuration =
        new ParserConfiguration()
            .setLanguageLevel(level)
            .setCharacterEncoding(charset)
            .setAttributeComments(false);
    FrontendJavaParserCollectionStrategy strategy =
        new FrontendJavaParserCollectionStrategy(configuration);
    List<Path> roots = strategy.findSourceRoots(project);
    for (Map.Entry<Path, String> entry : strategy.getUnreadable().entrySet()) {
      reportUnreadable(entry.getKey(), entry.getValue());
    }
    if (roots.isEmpty()) {
      err.println("No source directories found.");
      return 1;
    }
    Output output = new Output(new FileOutputStream(FileDescriptor.out), json, stats);
    JavaParser parser = new JavaParser(configuration);
    for (Path root : roots) {
      err.println("  Source directory: " + root);
      try {
        parseRoot(parser, root, output);
      } catch (IOException e) {
        err.println("    IO Error: " + e.getMessage());
      } catch (RuntimeException | StackOverflowError e) {
        err.println("    Error: " + (e.getMessage() != null ? e.getMessage() : e.toString()));
      }
    }
    if (stats) {
      err.println(output.getStats().toString(0));
    }
    return 0;
  }

  private void parseArguments(String[] args) throws UsageException {
    for (int i = 0; i < args.length; i++) {
      String arg = args[i];
      switch (arg) {
        case "-j":
          json = false;
          break;
        case "-s":
          stats = true;
          break;
        case "-f":
          fileStats = true;
          break;
        case "-p":
          String path = valueOf(args, i++);
          if (project != null) {
            throw new UsageException("-p must only be passed once");
          }
          try {
            project = Paths.get(path);
          } catch (InvalidPathException e) {
            throw new UsageException(e.getMessage());
          }
          break;
        case "-v":
          String name = valueOf(args, i++);
          try {
            level = LanguageLevel.valueOf(name);
          } catch (IllegalArgumentException e) {
            throw new UsageException(e.getMessage());
          }
          break;
        case "-e":
          String charsetName = valueOf(args, i++);
          try {
            charset = Charset.forName(charsetName);
          } catch (IllegalCharsetNameException | UnsupportedCharsetException e) {
            throw new UsageException("Unknown charset `" + charsetName + "`");
          }
          break;
        case "-m":
          String bytes = valueOf(args, i++);
          try {
            maxFileSize = Long.parseLong(bytes);
          } catch (NumberFormatException e) {
            throw new UsageException("Invalid size `" + bytes + "`");
          }
          break;
        default:
          throw new UsageException("Unrecognized parameter `" + arg + "`");
      }
    }
    if (project == null) {
      throw new UsageException("expected -p");
    }
    if (!Files.isDirectory(project)) {
      throw new UsageException("Project directory " + project + " does not exist.");
    }
  }

  /** The value after the option args[i]. */
  private static String valueOf(String[] args, int i) throws UsageException {
    if (i + 1 == args.length) {
      throw new UsageException(args[i] + " expects an argument");
    }
    return args[i + 1];
  }

  /**
   * Parses the Java files below root. Hidden directories are not entered; below a directory
   * whose name is no Java identifier (which no package can name) each Java file is reported as
   * skipped. An input or output failure ends the root.
   */
  private void parseRoot(JavaParser parser, Path root, Output output) throws IOException {
    Files.walkFileTree(
        root,
        new SimpleFileVisitor<Path>() {
          @Override
          public FileVisitResult preVisitDirectory(Path dir, BasicFileAttributes attrs)
              throws IOException {
            if (!dir.equals(root) && Files.isHidden(dir)) {
              return FileVisitResult.SKIP_SUBTREE;
            }
            Path name = dir.getFileName();
            if (name != null && !isJavaIdentifier(name.toString())) {
              reportSkipped(dir, name.toString());
              return FileVisitResult.SKIP_SUBTREE;
            }
            return FileVisitResult.CONTINUE;
          }

          @Override
          public FileVisitResult visitFile(Path file, BasicFileAttributes attrs)
              throws IOException {
            if (!attrs.isDirectory() && file.toString().endsWith(".java")) {
              String reason = unreadableReason(file);
              if (reason != null) {
                err.println("    Skipped " + file + " (" + reason + ")");
              } else {
                parseFile(parser, file, output);
              }
            }
            return FileVisitResult.CONTINUE;
          }

          @Override
          public FileVisitResult visitFileFailed(Path file, IOException e) {
            reportUnreadable(file, FrontendJavaParserCollectionStrategy.reason(e));
            return FileVisitResult.CONTINUE;
          }
        });
  }

  /**
   * Why a Java file is not read, or null: it must be a regular file (after links) of at most the
   * size bound. A FIFO would block the reading, a device (a link to /dev/zero) would flood it.
   */
  private String unreadableReason(Path file) throws IOException {
    if (!Files.isRegularFile(file)) {
      return "not a regular file";
    }
    if (Files.size(file) > maxFileSize) {
      return "larger than " + maxFileSize + " bytes";
    }
    return null;
  }

  private void parseFile(JavaParser parser, Path file, Output output) throws IOException {
    ParseResult<CompilationUnit> result;
    try {
      result = parser.parse(file);
    } catch (IOException e) {
      // A file that cannot be read costs only itself; a failing output still ends the root.
      reportUnreadable(file, FrontendJavaParserCollectionStrategy.reason(e));
      return;
    }
    if (result.isSuccessful() && result.getResult().isPresent()) {
      CompilationUnit unit = result.getResult().get();
      output.add(file, unit);
      err.println("    Analyzed " + file);
      if (fileStats) {
        Stats single = new Stats();
        single.add(unit);
        err.println(single.toString(3));
      }
      return;
    }
    err.println("    Error parsing " + file);
    for (Problem problem : result.getProblems()) {
      err.println("  Problem: " + problem.getVerboseMessage());
    }
  }

  /** Names every Java file below dir, which the parsing leaves out because of the folder name. */
  /** Reports a folder or file that cannot be read; the walk goes on without it. */
  private void reportUnreadable(Path path, String reason) {
    err.println("    Skipped " + path + " (cannot read it: " + reason + ")");
  }

  private void reportSkipped(Path dir, String name) throws IOException {
    Files.walkFileTree(
        dir,
        new SimpleFileVisitor<Path>() {
          @Override
          public FileVisitResult preVisitDirectory(Path sub, BasicFileAttributes attrs)
              throws IOException {
            return !sub.equals(dir) && Files.isHidden(sub)
                ? FileVisitResult.SKIP_SUBTREE
                : FileVisitResult.CONTINUE;
          }

          @Override
          public FileVisitResult visitFile(Path file, BasicFileAttributes attrs) {
            if (!attrs.isDirectory() && file.toString().endsWith(".java")) {
              err.println("    Skipped " + file + " (folder \"" + name + "\" is no Java identifier)");
            }
            return FileVisitResult.CONTINUE;
          }
        });
  }

  private static boolean isJavaIdentifier(String name) {
    if (name.isEmpty() || !Character.isJavaIdentifierStart(name.codePointAt(0))) {
      return false;
    }
    for (int i = Character.charCount(name.codePointAt(0)); i < name.length(); ) {
      int c = name.codePointAt(i);
      if (!Character.isJavaIdentifierPart(c)) {
        return false;
      }
      i += Character.charCount(c);
    }
    return true;
  }

  private void printHelp() {
    for (String line : HELP) {
      err.println(line);
    }
  }
}
