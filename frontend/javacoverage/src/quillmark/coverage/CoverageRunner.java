package quillmark.coverage;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;

import org.jacoco.core.analysis.Analyzer;
import org.jacoco.core.analysis.CoverageBuilder;
import org.jacoco.core.analysis.ICounter;
import org.jacoco.core.analysis.ILine;
import org.jacoco.core.analysis.ISourceFileCoverage;
import org.jacoco.core.data.ExecutionDataStore;
import org.jacoco.core.data.SessionInfoStore;
import org.jacoco.core.instr.Instrumenter;
import org.jacoco.core.runtime.IRuntime;
import org.jacoco.core.runtime.LoggerRuntime;
import org.jacoco.core.runtime.RuntimeData;

/**
 * Runs one JUnit 4 test class with line and branch coverage of one source
 * file, in one JVM.
 *
 * <pre>
 * CoverageRunner CLASSES SOURCE REPORT TESTCLASS
 * </pre>
 *
 * CLASSES is the folder of the compiled classes of the project file and of
 * its test class; they are loaded through a class loader that instruments
 * them, so that folder must not be on the class path. SOURCE is the project
 * file's path in package form ("com/example/Shapes.java", or "Shapes.java" in
 * the default package). The test class (dotted binary name) runs through
 * JUnitCore's own command line, so standard output and the exit status are
 * those of a plain JUnitCore run. When the run ends, REPORT is written: one
 * "line" element per line of SOURCE that holds code, with "num" (the line),
 * "count" (the line's executed instructions), "truecount" (covered branches),
 * "falsecount" (missed branches of an executed line), "branches" (all
 * branches of the line) and "type" ("cond" for a line with branches, else
 * "stmt"). A line counts as covered when count, truecount and falsecount do
 * not add up to 0.
 */
public final class CoverageRunner {
  private CoverageRunner() {}

  public static void main(String[] args) throws Exception {
    if (args.length != 4) {
      System.err.println("usage: CoverageRunner CLASSES SOURCE REPORT TESTCLASS");
      System.exit(2);
    }
    final File classes = new File(args[0]);
    final String source = args[1];
    final File report = new File(args[2]);
    final String testClass = args[3];

    final IRuntime runtime = new LoggerRuntime();
    final RuntimeData data = new RuntimeData();
    runtime.startup(data);
    final InstrumentingLoader loader =
        new InstrumentingLoader(classes, new Instrumenter(runtime), CoverageRunner.class.getClassLoader());
    Thread.currentThread().setContextClassLoader(loader);

    // JUnitCore ends the JVM itself; the report is written on the way out.
    Runtime.getRuntime().addShutdownHook(new Thread(() -> {
      try {
        ExecutionDataStore executed = new ExecutionDataStore();
        data.collect(executed, new SessionInfoStore(), false);
        writeReport(executed, classes, source, report);
      } catch (Exception e) {
        System.err.println("coverage report: " + e);
        report.delete();
      }
    }));
    org.junit.runner.JUnitCore.main(testClass);
  }

  /** Loads the classes of one folder instrumented, everything else from its parent. */
  static final class InstrumentingLoader extends ClassLoader {
    static {
      ClassLoader.registerAsParallelCapable();
    }

    private final File root;
    private final Instrumenter instrumenter;

    InstrumentingLoader(File root, Instrumenter instrumenter, ClassLoader parent) {
      super(parent);
      this.root = root;
      this.instrumenter = instrumenter;
    }

    @Override
    protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
      synchronized (getClassLoadingLock(name)) {
        Class<?> c = findLoadedClass(name);
        if (c == null) {
          File file = new File(root, name.replace('.', File.separatorChar) + ".class");
          if (file.isFile()) {
            try {
              byte[] original = Files.readAllBytes(file.toPath());
              byte[] instrumented = instrumenter.instrument(original, name);
              c = defineClass(name, instrumented, 0, instrumented.length);
            } catch (IOException e) {
              throw new ClassNotFoundException(name, e);
            }
          } else {
            return super.loadClass(name, resolve);
          }
        }
        if (resolve) {
          resolveClass(c);
        }
        return c;
      }
    }

    @Override
    public InputStream getResourceAsStream(String name) {
      File file = new File(root, name);
      if (file.isFile()) {
        try {
          return Files.newInputStream(file.toPath());
        } catch (IOException e) {
          return null;
        }
      }
      return super.getResourceAsStream(name);
    }
  }

  static void writeReport(ExecutionDataStore executed, File classes, String source, File report)
      throws IOException {
    CoverageBuilder builder = new CoverageBuilder();
    new Analyzer(executed, builder).analyzeAll(classes);
    int slash = source.lastIndexOf('/');
    String packageName = slash < 0 ? "" : source.substring(0, slash);
    String fileName = source.substring(slash + 1);

    List<String> lines = new ArrayList<>();
    for (ISourceFileCoverage file : builder.getSourceFiles()) {
      if (!file.getPackageName().equals(packageName) || !file.getName().equals(fileName)) {
        continue;
      }
      for (int nr = file.getFirstLine(); nr <= file.getLastLine() && nr > 0; nr++) {
        ILine line = file.getLine(nr);
        if (line.getStatus() == ICounter.EMPTY) {
          continue;
        }
        int count = line.getInstructionCounter().getCoveredCount();
        ICounter branches = line.getBranchCounter();
        int covered = branches.getCoveredCount();
        int missed = count > 0 ? branches.getMissedCount() : 0;
        lines.add("      <line num=\"" + nr + "\" count=\"" + count + "\" truecount=\"" + covered
            + "\" falsecount=\"" + missed + "\" branches=\"" + branches.getTotalCount() + "\" type=\""
            + (branches.getTotalCount() > 0 ? "cond" : "stmt") + "\"/>");
      }
    }

    ByteArrayOutputStream out = new ByteArrayOutputStream();
    try (Writer w = new OutputStreamWriter(out, StandardCharsets.UTF_8)) {
      w.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<coverage>\n  <project>\n");
      w.write("    <package name=\"" + escape(packageName.replace('/', '.')) + "\">\n");
      w.write("     <file name=\"" + escape(fileName) + "\">\n");
      for (String line : lines) {
        w.write(line);
        w.write('\n');
      }
      w.write("     </file>\n    </package>\n  </project>\n</coverage>\n");
    }
    File partial = new File(report.getPath() + ".part");
    try (FileOutputStream f = new FileOutputStream(partial)) {
      out.writeTo(f);
    }
    if (!partial.renameTo(report)) {
      throw new IOException("cannot write " + report);
    }
  }

  private static String escape(String s) {
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;");
  }
}
