-- Drives the language server through Neovim's built-in LSP client, as an
-- editor does: start, initialize, save two files, review the tests of one of
-- them and accept the first through its code lens, shut down. Everything
-- the client saw is written as JSON to $QM_OUT; the test judges it.
local bin = os.getenv("QM_BINARY")
local workspace = os.getenv("QM_WORKSPACE")
local out = os.getenv("QM_OUT")
local logPath = os.getenv("QM_LOG")
local timeout = 240000

local seen = { diagnostics = {}, serverRequests = {}, messages = {}, steps = {} }

local function finish()
  local f = assert(io.open(out, "w"))
  f:write(vim.fn.json_encode(seen))
  f:close()
  vim.cmd("qall!")
end

local function record(method)
  return function(_, params)
    table.insert(seen.serverRequests, { method = method, params = params })
    return vim.NIL
  end
end

-- What the editor shows of a file: its diagnostics as Neovim holds them
-- (columns in bytes of the buffer's line).
local function shown(relative)
  local buffer = vim.fn.bufnr(workspace .. "/" .. relative)
  local out = {}
  if buffer < 0 then return out end
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(out, { lnum = d.lnum, col = d.col, end_col = d.end_col, message = d.message, severity = d.severity,
                        source = d.source })
  end
  return out
end

local function exists(relative)
  return vim.loop.fs_stat(workspace .. "/" .. relative) ~= nil
end

-- Quits the editor while a save's generation runs, with a client that names
-- its workspace by "rootUri" alone: the pids of the server and of its z3
-- children, and the time of the quit, go to $QM_OUT first.
local function quitDuringASave()
  local id = vim.lsp.start_client({
    name = "quillmark",
    cmd = { bin, "language-server", "--log-path=" .. logPath },
    root_dir = workspace,
    before_init = function(params) params.workspaceFolders = nil end,
    on_init = function(_, result) seen.initialize = result end,
  })
  assert(id, "the client did not start")
  assert(vim.wait(30000, function() return seen.initialize ~= nil end, 20), "no answer to initialize")
  local client = vim.lsp.get_client_by_id(id)
  seen.pid = client.rpc.pid
  vim.cmd("edit " .. vim.fn.fnameescape(workspace .. "/src/example/slow/slow.go"))
  vim.lsp.buf_attach_client(0, id)
  vim.cmd("write")
  -- Quit once several solvers run (or a while after the first one started).
  local function solvers()
    local pids = vim.fn.systemlist({ "pgrep", "-P", tostring(seen.pid), "-x", "z3" })
    return vim.v.shell_error == 0 and pids or {}
  end
  assert(vim.wait(120000, function() return #solvers() > 0 end, 50), "no z3 child of the server appeared")
  vim.wait(15000, function() return #solvers() >= 3 end, 50)
  seen.z3 = solvers()
  seen.children = vim.fn.systemlist({ "pgrep", "-P", tostring(seen.pid) })
  seen.testFileAtQuit = exists("src/example/slow/slow_quillmark_test.go")
  seen.quitAt = vim.loop.hrtime()
end

-- Starts the server on $QM_WORKSPACE as its one workspace folder and waits
-- for the answer to "initialize".
local function start()
  local server = { exited = false }
  local initialized = false
  local id = vim.lsp.start_client({
    name = "quillmark",
    -- $QM_FAKE: the binary is a server with a fake driver and takes no arguments.
    cmd = os.getenv("QM_FAKE") and { bin } or { bin, "language-server", "--debug", "--log-path=" .. logPath },
    workspace_folders = { { uri = vim.uri_from_fname(workspace), name = vim.fn.fnamemodify(workspace, ":t") } },
    handlers = {
      ["textDocument/publishDiagnostics"] = function(err, params, ctx, config)
        table.insert(seen.diagnostics, params)
        vim.lsp.handlers["textDocument/publishDiagnostics"](err, params, ctx, config)
      end,
      ["window/showMessage"] = function(_, params)
        table.insert(seen.messages, params)
      end,
      ["quillmark/testReview/updateReviewFile"] = record("quillmark/testReview/updateReviewFile"),
      ["quillmark/testReview/finishReview"] = record("quillmark/testReview/finishReview"),
      ["workspace/codeLens/refresh"] = record("workspace/codeLens/refresh"),
    },
    on_init = function(_, result)
      seen.initialize = result
      initialized = true
    end,
    on_exit = function(code, signal)
      seen.exit = { code = code, signal = signal }
      server.exited = true
    end,
  })
  assert(id, "the client did not start")
  assert(vim.wait(30000, function() return initialized end, 20), "no answer to initialize")
  server.id = id
  server.client = vim.lsp.get_client_by_id(id)
  return server
end

-- A save is handled to its end before the next message is read, so the
-- answer to the ping comes after every diagnostic of the save.
local function saveAndPing(server, relative)
  vim.cmd("edit " .. vim.fn.fnameescape(workspace .. "/" .. relative))
  vim.lsp.buf_attach_client(0, server.id)
  vim.cmd("write")
  local ping = server.client.request_sync("quillmark/ping", vim.NIL, timeout)
  table.insert(seen.steps, { save = relative, ping = ping and ping.result })
end

local function stop(server)
  server.client.stop()
  assert(vim.wait(30000, function() return server.exited end, 20), "the server did not end")
end

-- Saves the Java files $QM_SAVE (relative to the workspace, separated by
-- blanks) one after the other in buffers of the file type "java", then asks
-- for the code lenses of each and of the test class its save wrote, and last
-- saves the first file with a syntax error.
local function saveJava()
  vim.cmd("filetype on")
  local server = start()
  seen.shown, seen.written, seen.filetypes, seen.lenses = {}, {}, {}, {}
  local saved = vim.split(os.getenv("QM_SAVE"), " ", { trimempty = true })
  for _, file in ipairs(saved) do
    saveAndPing(server, file)
    seen.filetypes[file] = vim.bo.filetype
    seen.written[file] = exists((file:gsub("%.java$", "QuillmarkTest.java")))
  end
  for _, file in ipairs(saved) do
    seen.shown[file] = shown(file)
    for _, relative in ipairs({ file, (file:gsub("%.java$", "QuillmarkTest.java")) }) do
      local answer = server.client.request_sync("textDocument/codeLens", {
        textDocument = { uri = vim.uri_from_fname(workspace .. "/" .. relative) },
      }, timeout)
      seen.lenses[relative] = { answered = answer ~= nil, result = answer and answer.result or vim.NIL,
                                err = answer and answer.err or vim.NIL }
    end
  end
  -- $QM_BREAK ("line:text"): that line of the first file is replaced and
  -- saved, what the editor shows and whether the file's test class stayed are
  -- kept, and the line is put back without telling the server.
  local broken = os.getenv("QM_BREAK")
  if broken then
    local line, text = broken:match("^(%d+):(.*)$")
    line = tonumber(line)
    vim.cmd("edit " .. vim.fn.fnameescape(workspace .. "/" .. saved[1]))
    local before = vim.api.nvim_buf_get_lines(0, line - 1, line, false)
    vim.api.nvim_buf_set_lines(0, line - 1, line, false, { text })
    vim.cmd("write")
    local ping = server.client.request_sync("quillmark/ping", vim.NIL, timeout)
    table.insert(seen.steps, { save = saved[1], ping = ping and ping.result })
    seen.broken = { shown = shown(saved[1]), kept = exists((saved[1]:gsub("%.java$", "QuillmarkTest.java"))) }
    vim.api.nvim_buf_set_lines(0, line - 1, line, false, before)
    vim.cmd("noautocmd write")
  end
  -- $QM_CHANGE ("line:text"): that line of the first file is replaced and the
  -- file saved again (after the broken save, whose line is back); the test
  -- class this save leaves is kept.
  local change = os.getenv("QM_CHANGE")
  if change then
    local line, text = change:match("^(%d+):(.*)$")
    local path = workspace .. "/" .. saved[1]
    local lines = vim.fn.readfile(path)
    lines[tonumber(line)] = text
    vim.fn.writefile(lines, path)
    vim.cmd("edit! " .. vim.fn.fnameescape(path))
    saveAndPing(server, saved[1])
    local class = io.open(workspace .. "/" .. (saved[1]:gsub("%.java$", "QuillmarkTest.java")), "r")
    seen.changed = class and class:read("*a") or vim.NIL
    if class then class:close() end
  end
  stop(server)
end

local function run()
  local server = start()
  local client = server.client
  saveAndPing(server, "src/example/broken/broken.go")
  saveAndPing(server, "src/example/calc/calc.go")
  if not os.getenv("QM_FAKE") then
    saveAndPing(server, "src/example/divide/divide.go")
    saveAndPing(server, "src/example/syntax/syntax.go")
    seen.syntaxTestFile = exists("src/example/syntax/syntax_quillmark_test.go")
    -- A syntax error: the test file stays, the error shows.
    vim.api.nvim_buf_set_lines(0, 7, 8, false, { "\treturn b +" })
    vim.cmd("write")
    local ping = client.request_sync("quillmark/ping", vim.NIL, timeout)
    table.insert(seen.steps, { save = "src/example/syntax/syntax.go", ping = ping and ping.result })
    seen.syntaxTestFileKept = exists("src/example/syntax/syntax_quillmark_test.go")
    seen.shown = {}
    for _, file in ipairs({ "broken/broken.go", "divide/divide.go", "syntax/syntax.go" }) do
      seen.shown[file] = shown("src/example/" .. file)
    end
  end

  local review = client.request_sync("quillmark/testReview/generate", {
    language = "go",
    sourceFile = "src/example/calc/calc.go",
    sourceLocation = { Line = 4, Column = 1 },
    workspace = workspace,
  }, timeout)
  seen.review = review and review.result
  if seen.review ~= nil and seen.review ~= vim.NIL then
    local lenses = client.request_sync("textDocument/codeLens", {
      textDocument = { uri = seen.review.virtualDocumentURI },
    }, timeout)
    seen.lenses = lenses and lenses.result
    if type(seen.lenses) == "table" and seen.lenses[1] ~= nil then
      local command = seen.lenses[1].command
      local accepted = client.request_sync("workspace/executeCommand", {
        command = command.command,
        arguments = command.arguments,
      }, timeout)
      seen.accept = accepted and { answered = true, result = accepted.result or vim.NIL, err = accepted.err or vim.NIL }
    end
  end

  stop(server)
end

local scenarios = { quit = quitDuringASave, java = saveJava }
local ok, err = pcall(scenarios[os.getenv("QM_SCENARIO") or ""] or run)
if not ok then seen.error = tostring(err) end
finish()
